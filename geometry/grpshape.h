#ifndef MOPRA_GEOMETRY_GRPSHAPE_H
#define MOPRA_GEOMETRY_GRPSHAPE_H

#include <cstdint>
#include <initializer_list>
#include <new>

#include "foundation/grpbb.h"
#include "foundation/grpstring.h"
#include "foundation/karena.h"
#include "foundation/kvector.h"
#include "geometry/grpcontourblock.h"
#include "geometry/grpspline.h"
#include "graphics/grpowneditem.h"

// A named outline: a list of owned contours. Outer contours run clockwise
// (y up), holes the other way.
class GRPSHAPE : public KVECTOR<GRPSPLINE*>, public GRPOWNEDITEM
{
public:
  GRPSHAPE();
  // Each (x, y) pair becomes a line point of the last contour.
  GRPSHAPE(std::initializer_list<float> xy);
  GRPSHAPE(const GRPSHAPE&) = delete;
  GRPSHAPE& operator=(const GRPSHAPE&) = delete;
  ~GRPSHAPE() override;

  // Takes the contour over.
  bool AddSpline(GRPSPLINE* contour);
  bool AddSplineCopy(const GRPSPLINE& contour);
  // Room for contours contours with records points between them in one
  // block the shape owns, taken while the shape has no contours and no
  // block (DeleteContents frees it); false when it is not taken, and
  // AddContour then uses the heap. The block's contours are the shape's:
  // nobody else deletes them.
  bool ReserveContours(uint32_t contours, uint32_t records);
  // Shapes come from the heap, or with their block from an arena: delete
  // destroys either, and frees only what came from the heap.
  static void* operator new(size_t bytes) { return KARENA::NewObject(bytes, nullptr); }
  static void* operator new(size_t bytes, const std::nothrow_t& nothrow) noexcept
  {
    return KARENA::NewObject(bytes, nullptr, nothrow);
  }
  static void operator delete(void* shape) { KARENA::DeleteObject(shape); }
  static void operator delete(void* shape, const std::nothrow_t&) { KARENA::DeleteObject(shape); }
  // A new shape with the room of ReserveContours in the same allocation as
  // the shape (no room for no contours), from arena when given; null when
  // memory runs out. The arena must outlive the shape.
  static GRPSHAPE* NewWithContours(uint32_t contours, uint32_t records, KARENA* arena = nullptr);
  // A new empty contour appended, with room for records points: from the
  // reserved block while it has room, else from the heap; null when memory
  // runs out.
  GRPSPLINE* AddContour(uint32_t records);
  // Appends to the last contour, making the first one when there is none.
  bool AddPoint(int32_t type, const GRPPOINT& point);
  bool AddPoint(float x, float y, float z) { return AddPoint(GRPANCHORPOINT_LINE, GRPPOINT(x, y, z)); }
  bool AddPoint(const GRPPOINT& point) { return AddPoint(GRPANCHORPOINT_LINE, point); }
  bool DeleteContents();
  bool Clear();
  // New contours with copies of the records; steps, link, name and box are
  // not copied.
  GRPSHAPE* Clone() const;
  GRPBB* GetBoundingBox() { return &boundingBox; }
  GRPSTRING* GetName() { return &name; }
  // Odd number of contours containing the point.
  bool Contains(float x, float y) const;
  bool ReverseAll();
  // Reverses every contour when the first one runs counter-clockwise.
  bool NormalizeOrientation();
  void DumpTypes() const;

private:
  GRPBB boundingBox;
  GRPSTRING name;
  GRPCONTOURBLOCK block;
};

#endif
