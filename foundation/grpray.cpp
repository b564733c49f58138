/*
 * Builds picking rays and finds where they enter an axis-aligned box or meet a plane. The
 * constructors given a direction normalise it, so the t of both tests is a distance along the ray,
 * and the box test can compare it with length.
 */
#include "foundation/grpray.h"

GRPRAY::GRPRAY() : origin(0.0f, 0.0f, 0.0f), reference(0.0f, -1.0f, 0.0f), direction(0.0f, -1.0f, 0.0f)
{
}

GRPRAY::GRPRAY(float ox, float oy, float oz, float dx, float dy, float dz)
    : origin(ox, oy, oz), direction(dx, dy, dz)
{
  direction.Normalize();
}

GRPRAY::GRPRAY(const GRPVECTOR& o, const GRPVECTOR& d)
{
  origin.Set(o);
  direction.Set(d);
  direction.Normalize();
}

bool GRPRAY::IntersectBox(const float* box, double* hit) const
{
  enum
  {
    LEFT,
    RIGHT,
    MIDDLE
  };
  const double o[3] = {origin.x, origin.y, origin.z};
  const double d[3] = {direction.x, direction.y, direction.z};
  double lo[3], hi[3], candidate[3] = {0.0, 0.0, 0.0}, t[3];
  int side[3];
  bool inside = true;
  for (int i = 0; i < 3; i++)
  {
    lo[i] = box[2 * i];
    hi[i] = box[2 * i + 1];
    side[i] = MIDDLE;
    if (o[i] < lo[i])
    {
      side[i] = LEFT;
      candidate[i] = lo[i];
      inside = false;
    }
    else if (o[i] > hi[i])
    {
      side[i] = RIGHT;
      candidate[i] = hi[i];
      inside = false;
    }
  }
  if (inside)
  {
    for (int i = 0; i < 3; i++)
      hit[i] = o[i];
    return true;
  }
  // -1 marks an axis without a plane to reach: the origin lies between its two planes, or the ray
  // runs parallel to them.
  for (int i = 0; i < 3; i++)
    t[i] = (side[i] != MIDDLE && d[i] != 0.0) ? (candidate[i] - o[i]) / d[i] : -1.0;
  // From outside, the box is entered at the farthest of the near planes, hence the largest t.
  int chosen = t[1] > t[0] ? 1 : 0;
  if (t[2] > t[chosen])
    chosen = 2;
  double T = t[chosen];
  if (T < 0.0 || (length > 0.0f && T > length))
    return false;
  for (int i = 0; i < 3; i++)
  {
    if (i == chosen)
    {
      // Taken from the box itself, so rounding cannot push it outside.
      hit[i] = candidate[i];
      continue;
    }
    hit[i] = o[i] + T * d[i];
    if (hit[i] < lo[i] || hit[i] > hi[i])
      return false;
  }
  return true;
}

bool GRPRAY::IntersectPlane(float nx, float ny, float nz, float d, float& hitX, float& hitY,
                            float& hitZ) const
{
  GRPVECTOR n(nx, ny, nz);
  float denom = GRPVECTOR::Dot(n, direction);
  if (!(denom > 1e-6f))
    return false;
  // n * d lies on the plane only when the normal has unit length.
  GRPVECTOR p0 = n * d;
  float t = GRPVECTOR::Dot(p0 - origin, n) / denom;
  // The ray starts at its origin: a plane behind it is not hit.
  if (!(t >= 0.0f))
    return false;
  hitX = origin.x + t * direction.x;
  hitY = origin.y + t * direction.y;
  hitZ = origin.z + t * direction.z;
  return true;
}
