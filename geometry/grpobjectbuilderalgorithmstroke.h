#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMSTROKE_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMSTROKE_H

#include <cstdint>

#include "foundation/kvector.h"
#include "geometry/grpobjectbuilderalgorithm.h"

class GRPFACE;

// Join rules between consecutive edges of a stroke.
enum GRPOBJECTBUILDERALGORITHMSTROKE_JOIN : int32_t
{
  GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_PLAIN = 0,
  GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_MITER = 2, // miter, or bevel below the threshold
  GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_CLIPPED = 3,
  // any other value keeps the first edge only
};

// A band of triangles along a contour: each edge becomes a quad between a
// line offset to its left and one offset to its right; the band closes from
// its last pair back to its first. Left corners carry u = 1, right ones
// u = 0. Optional walls raise the band along z, and back faces mirror it.
class GRPOBJECTBUILDERALGORITHMSTROKE : public GRPOBJECTBUILDER::ALGORITHM
{
public:
  explicit GRPOBJECTBUILDERALGORITHMSTROKE(GRPOBJECTBUILDER* builder = nullptr) : ALGORITHM(builder) {}
  ~GRPOBJECTBUILDERALGORITHMSTROKE() override = default;

  GRPELEMENT* CreateElement(GRPSHAPE* shape) override;
  // Needs no builder.
  GRPMESH* Build(GRPSHAPE* shape) override;

  void SetWallHeight(float value) { wallHeight = value; }
  void SetLift(float value) { lift = value; }
  void SetLeftWidth(float value) { leftWidth = value; }
  void SetRightWidth(float value) { rightWidth = value; }
  void SetBackFaces(float value) { backFaces = value; }
  void SetCapacityFactor(int32_t value) { capacityFactor = value; }
  void SetSpare1(int32_t value) { spare1 = value; }
  void SetJoinMode(int32_t value) { joinMode = value; }
  void SetSpare2(int32_t value) { spare2 = value; }
  void SetSpare3(int32_t value) { spare3 = value; }
  // Join mode 2 mitres while its two crossings lie at most 4 x value apart
  // and bevels beyond; 0 mitres every join.
  void SetMiterThreshold(float value) { miterThreshold = value; }
  float GetWallHeight() const { return wallHeight; }
  float GetRightWidth() const { return rightWidth; }
  float GetBackFaces() const { return backFaces; }
  int32_t GetCapacityFactor() const { return capacityFactor; }
  int32_t GetSpare1() const { return spare1; }
  int32_t GetJoinMode() const { return joinMode; }
  int32_t GetSpare2() const { return spare2; }
  int32_t GetSpare3() const { return spare3; }

  // Join of mode 3 for the new edge a, b, c, d (left start, right start,
  // left end, right end) against the band's last four points; appends the
  // new end pair unless the edge is dropped.
  void JoinClipped(KVECTOR<GRPPOINT*>& band, GRPPOINT& a, GRPPOINT& b, GRPPOINT& c, GRPPOINT& d);

private:
  void JoinMiter(KVECTOR<GRPPOINT*>& band, const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c,
                 const GRPPOINT& d);
  void Append(KVECTOR<GRPPOINT*>& band, const GRPPOINT& p);
  // A copy of p moved up by dz with the next data word.
  GRPPOINT Raised(const GRPPOINT& p, float dz);
  GRPFACE* NewFace(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c);
  void SetTextureCoordinates(GRPFACE* face, const float u[3]);
  void AddBand(KVECTOR<GRPFACE*>* faces, const KVECTOR<GRPPOINT*>& band);
  void AddWalls(KVECTOR<GRPFACE*>* faces, const KVECTOR<GRPPOINT*>& band, uint32_t records);

  float wallHeight = 0.0f;
  float lift = 0.0f;
  float leftWidth = 0.0f;
  float rightWidth = 0.02f;
  float backFaces = 0.0f;
  int32_t capacityFactor = 1;
  int32_t spare1 = 0;
  int32_t joinMode = GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_PLAIN;
  int32_t spare2 = 0;
  int32_t spare3 = 0;
  float miterThreshold = 0.0f;
  // Next data word.
  int32_t next = 0;
};

#endif
