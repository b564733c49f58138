#ifndef MOPRA_FOUNDATION_GRPAABB_H
#define MOPRA_FOUNDATION_GRPAABB_H

#include <cstdint>

#include "foundation/grppoint.h"

// Axis-aligned bounding box record. The owners write the corners and the
// extent values directly; extents[0] .. extents[21] are the per-axis values
// e1 .. e22 whose meaning each owner gives them. Nothing here allocates.
class GRPAABB
{
public:
  GRPPOINT min;
  GRPPOINT max;
  float size[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // max - min in x, y, z, then a fourth value
  float extents[22] = {};
  float radius = 0.0f;
  uint32_t tag = 0;

  GRPAABB() = default;
  // Copies the corners, size, e1..e15, e22 and the tag; e16..e21 and the
  // radius stay zero.
  GRPAABB(const GRPAABB& other);
  GRPAABB& operator=(const GRPAABB& other) = default;
  virtual ~GRPAABB() = default;

  // size = max - min; radius = the larger distance of a corner from the origin.
  void Update();
  bool IsInside(float x, float y, float z) const;
  float GetRadius() const { return radius; }
};

#endif
