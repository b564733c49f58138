/*
 * Point arithmetic in plain float. The binary operators and interpolations build new points with
 * data null, while += and -= change x, y and z in place.
 */
#include "foundation/grppoint.h"

GRPPOINT::GRPPOINT(float x, float y, float z, void* data) : data(data), x(x), y(y), z(z), tail(0)
{
}

// Copy construction carries data over but resets tail, which the defaulted assignment keeps.
GRPPOINT::GRPPOINT(const GRPPOINT& other) : data(other.data), x(other.x), y(other.y), z(other.z), tail(0)
{
}

GRPPOINT GRPPOINT::operator*(float s) const
{
  return GRPPOINT(x * s, y * s, z * s);
}

GRPPOINT GRPPOINT::operator*(double s) const
{
  return GRPPOINT((float)(x * s), (float)(y * s), (float)(z * s));
}

GRPPOINT GRPPOINT::operator/(float s) const
{
  return GRPPOINT(x / s, y / s, z / s);
}

GRPPOINT GRPPOINT::operator+(const GRPPOINT& p) const
{
  return GRPPOINT(x + p.x, y + p.y, z + p.z);
}

GRPPOINT GRPPOINT::operator-(const GRPPOINT& p) const
{
  return GRPPOINT(x - p.x, y - p.y, z - p.z);
}

GRPPOINT GRPPOINT::operator+=(const GRPPOINT& p)
{
  x += p.x;
  y += p.y;
  z += p.z;
  // Returned by value, so in (a += b) += c the second sum goes to a copy.
  return *this;
}

GRPPOINT GRPPOINT::operator-=(const GRPPOINT& p)
{
  x -= p.x;
  y -= p.y;
  z -= p.z;
  return *this;
}

GRPPOINT GRPPOINT::Lerp(const GRPPOINT& a, const GRPPOINT& b, float t)
{
  return GRPPOINT(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

GRPPOINT GRPPOINT::Lerp2D(const GRPPOINT& a, const GRPPOINT& b, float t)
{
  return GRPPOINT(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), 0.0f);
}

float GRPPOINT::Interpolate(float t, float a, float b)
{
  // t is not clamped: 0.25 between 2 and 6 gives 3, while 2 gives 10.
  return (1.0f - t) * a + t * b;
}

float GRPPOINT::Lerp(float a, float b, float t)
{
  return Interpolate(t, a, b);
}
