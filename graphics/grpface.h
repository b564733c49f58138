#ifndef MOPRA_GRAPHICS_GRPFACE_H
#define MOPRA_GRAPHICS_GRPFACE_H

#include <cstdint>

#include "foundation/grppoint.h"
#include "foundation/grpvector.h"

// Kinds of attribute points a face corner can carry.
enum GRPFACE_KIND
{
  GRPFACE_KIND_POSITION = 0,
  GRPFACE_KIND_TEXCOORD = 1,
  GRPFACE_KIND_NORMAL = 2,
  GRPFACE_KIND_BINORMAL = 3,
  GRPFACE_KIND_TANGENT = 4,
  GRPFACE_KINDS = 5,
};

// Triangle of a mesh. It holds up to fifteen attribute points, one per kind
// and corner (slot = kind x 3 + corner); only the three positions are
// required to build vertex arrays. The corner indices are the vertex numbers
// of the corners in the source data. It owns the points it is given, except
// borrowed ones (those of its mesh's blocks), which it never deletes.
class GRPFACE
{
public:
  static const int CORNERS = 3;

  GRPFACE();
  // Takes the three positions; corner indices from their leading words.
  GRPFACE(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2);
  GRPFACE(const GRPFACE& other);
  explicit GRPFACE(const GRPFACE* other) : GRPFACE(*other) {}
  GRPFACE& operator=(const GRPFACE&) = delete;
  ~GRPFACE();

  // As the three-position constructor, with borrowed points.
  void BorrowCorners(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2);
  // Stores a point the face does not own, replacing (and deleting, when
  // owned) the one in its slot.
  void BorrowPoint(int kind, int corner, GRPPOINT* point);

  // Stores the next position and takes it over; a fourth one is refused
  // (and deleted).
  bool AddVertex(GRPPOINT* point);
  // Face normal = normalise((p1 - p0) x (p2 - p0)); needs the three positions.
  bool ComputeNormal();

  GRPPOINT* GetPoint(int kind, int corner) const;
  // Takes the point over, deleting the one it replaces.
  void SetPoint(int kind, int corner, GRPPOINT* point);
  GRPPOINT* GetPosition(int corner) const { return GetPoint(GRPFACE_KIND_POSITION, corner); }
  GRPPOINT* GetTextureCoordinate(int corner) const { return GetPoint(GRPFACE_KIND_TEXCOORD, corner); }
  GRPPOINT* GetVertexNormal(int corner) const { return GetPoint(GRPFACE_KIND_NORMAL, corner); }
  void SetTextureCoordinate(int corner, GRPPOINT* p) { SetPoint(GRPFACE_KIND_TEXCOORD, corner, p); }
  void SetVertexNormal(int corner, GRPPOINT* p) { SetPoint(GRPFACE_KIND_NORMAL, corner, p); }
  void SetBinormal(int corner, GRPPOINT* p) { SetPoint(GRPFACE_KIND_BINORMAL, corner, p); }
  void SetTangent(int corner, GRPPOINT* p) { SetPoint(GRPFACE_KIND_TANGENT, corner, p); }

  const GRPVECTOR& GetNormal() const { return normal; }
  void SetNormal(const GRPVECTOR& value) { normal = value; }
  int32_t GetCornerIndex(int corner) const { return IsCorner(corner) ? cornerIndices[corner] : -1; }
  void SetCornerIndex(int corner, int32_t value)
  {
    if (IsCorner(corner))
      cornerIndices[corner] = value;
  }
  int32_t GetCornerCount() const { return cornerCount; }

private:
  static bool IsCorner(int corner) { return corner >= 0 && corner < CORNERS; }
  static int32_t VertexNumberOf(const GRPPOINT* point);
  void SetCorners(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2);
  // Puts the point in the slot; the old one is deleted when owned.
  void Replace(int kind, int corner, GRPPOINT* point, bool borrow);

  GRPPOINT* points[GRPFACE_KINDS * CORNERS] = {};
  GRPVECTOR normal;
  int32_t cornerIndices[CORNERS] = {0, 1, 2};
  int32_t cornerCount = 0;
  uint16_t borrowed = 0; // one bit per slot
};

#endif
