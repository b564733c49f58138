#ifndef MOPRA_FOUNDATION_GRPPOINT_H
#define MOPRA_FOUNDATION_GRPPOINT_H

#include <cstdint>

// Point record of point lists: an opaque word the owner attaches (meshing
// stores vertex numbers in it), x, y, z and a trailing word.
//
// The trailing word is 0 after every constructor and arithmetic result; the
// compound assignments leave both words as they were.
class GRPPOINT
{
public:
  void* data = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t tail = 0;

  GRPPOINT() = default;
  GRPPOINT(float x, float y, float z, void* data = nullptr);
  GRPPOINT(const GRPPOINT& other);
  GRPPOINT& operator=(const GRPPOINT& other) = default;

  GRPPOINT operator*(float s) const;
  GRPPOINT operator*(double s) const;
  GRPPOINT operator/(float s) const;
  GRPPOINT operator+(const GRPPOINT& p) const;
  GRPPOINT operator-(const GRPPOINT& p) const;
  GRPPOINT operator+=(const GRPPOINT& p);
  GRPPOINT operator-=(const GRPPOINT& p);

  // (1 - t) a + t b in x, y, z; data and tail 0.
  static GRPPOINT Lerp(const GRPPOINT& a, const GRPPOINT& b, float t);
  // (1 - t) a + t b in x and y; z, data and tail 0.
  static GRPPOINT Lerp2D(const GRPPOINT& a, const GRPPOINT& b, float t);
  // Scalar (1 - t) a + t b, in both argument orders.
  static float Interpolate(float t, float a, float b);
  static float Lerp(float a, float b, float t);
};

#endif
