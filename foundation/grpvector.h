#ifndef MOPRA_FOUNDATION_GRPVECTOR_H
#define MOPRA_FOUNDATION_GRPVECTOR_H

#include <string>

#include "foundation/grppoint.h"

// Degrees to radians.
const double GRPVECTOR_DEGTORAD = 0.017453292519943295;

// Four-float vector. w marks the kind of value: the constructors from three
// components and every arithmetic result give w = 0 (a direction); the copy
// constructor and the constructor from a point give w = 1 (a point).
// Assignment copies x, y, z and keeps w. Angles are in degrees.
class GRPVECTOR
{
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr GRPVECTOR() = default;
  constexpr GRPVECTOR(float x, float y, float z) : x(x), y(y), z(z), w(0.0f) {}
  constexpr GRPVECTOR(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  constexpr GRPVECTOR(const GRPVECTOR& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
  GRPVECTOR(const GRPPOINT& p);

  GRPVECTOR operator=(const GRPVECTOR& v);
  GRPVECTOR operator=(const GRPPOINT& p);
  GRPVECTOR Set(float x, float y, float z, float w);
  GRPVECTOR Set(const GRPVECTOR& v); // all four components
  GRPPOINT ToPoint() const;
  // "x,y,z" each written with "%f".
  std::string ToString() const;

  //--- arithmetic on x, y, z (results have w = 0)
  GRPVECTOR operator+(const GRPVECTOR& v) const;
  GRPVECTOR operator-(const GRPVECTOR& v) const;
  GRPVECTOR operator*(float s) const;
  GRPVECTOR operator/(float s) const;
  GRPVECTOR& operator+=(const GRPVECTOR& v); // w set to 0
  GRPVECTOR& operator-=(const GRPVECTOR& v); // w set to 0
  GRPVECTOR operator/=(float s);             // w kept

  GRPVECTOR GetCrossProduct(const GRPVECTOR& v) const;
  // this = a x b on x, y, z; w untouched.
  void Cross(const GRPVECTOR& a, const GRPVECTOR& b);
  void Cross(const GRPVECTOR* a, const GRPVECTOR* b);
  static GRPVECTOR CrossProduct(const GRPVECTOR& a, const GRPVECTOR& b);
  static float Dot(const GRPVECTOR& a, const GRPVECTOR& b);
  static float DotProduct(const GRPVECTOR& a, const GRPVECTOR& b);

  float GetLengthSquared() const;
  float GetLength() const;
  static float GetDistance(const GRPVECTOR& a, const GRPVECTOR& b);
  static float GetDistance(const GRPVECTOR* a, const GRPVECTOR* b);
  // Vectors no longer than 1e-6 are left unchanged.
  void Normalize();
  // out = this / length with no guard: a zero vector gives non-finite values.
  void GetNormalized(GRPVECTOR& out) const;
  // Unit direction of two angles; the third has no effect.
  void SetFromAngles(float a, float b, float c = 0.0f);
  // Rotates by angle about the axis (ax, ay, az); w becomes 0.
  void Rotate(float angle, float ax, float ay, float az);
  // Direction from a to b in the x/y plane, in [0, 360).
  static float GetAngle2D(const GRPVECTOR& a, const GRPVECTOR& b);

  //--- 2-D operations on the x and y of points
  // Crossing of the infinite lines p1p2 and p3p4. Parallel lines: false, out
  // untouched. Otherwise out gets the crossing, and the answer is whether it
  // lies within the x and y ranges of p1p2 (inclusive).
  static bool IntersectLines2D(const GRPPOINT* p1, const GRPPOINT* p2, const GRPPOINT* p3,
                               const GRPPOINT* p4, GRPPOINT* out);
  // 0 collinear, 1 clockwise (v > 0), 2 counter-clockwise.
  static int Orientation2D(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  // q within the x and y ranges of p and r (inclusive).
  static bool OnSegment2D(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r);
  static bool SegmentsIntersect2D(const GRPPOINT* p1, const GRPPOINT* q1, const GRPPOINT* p2,
                                  const GRPPOINT* q2);
};

inline constexpr GRPVECTOR GRPVECTOR_ZERO(0.0f, 0.0f, 0.0f);
inline constexpr GRPVECTOR GRPVECTOR_UP(0.0f, 1.0f, 0.0f);
inline constexpr GRPVECTOR GRPVECTOR_DOWN(0.0f, -1.0f, 0.0f);
inline constexpr GRPVECTOR GRPVECTOR_LEFT(-1.0f, 0.0f, 0.0f);
inline constexpr GRPVECTOR GRPVECTOR_RIGHT(1.0f, 0.0f, 0.0f);
inline constexpr GRPVECTOR GRPVECTOR_MINUSZ(0.0f, 0.0f, -1.0f);
inline constexpr GRPVECTOR GRPVECTOR_PLUSZ(0.0f, 0.0f, 1.0f);
inline constexpr GRPVECTOR GRPVECTOR_ZAXIS(0.0f, 0.0f, 1.0f);

#endif
