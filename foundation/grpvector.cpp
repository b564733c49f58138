/*
 * Computes on vectors of three components plus a w that tells directions from points, and answers
 * plane questions about lines and segments. Results are built from three components and so carry w
 * = 0, while the assignments, Normalize and the cross products stored in place leave the target's
 * w alone. Lengths feed distances and normalising; rotation is handed to a matrix. The segment
 * test combines the orientation and range tests, whereas the line crossing is solved on its own by
 * determinants.
 */
#include "foundation/grpvector.h"

#include <cmath>

#include "foundation/grpmatrix.h"
#include "foundation/kformatter.h"

GRPVECTOR::GRPVECTOR(const GRPPOINT& p) : x(p.x), y(p.y), z(p.z), w(1.0f)
{
}

// Hands back a copy, not a reference, and the copy constructor gives that copy w = 1 whatever w
// this vector keeps.
GRPVECTOR GRPVECTOR::operator=(const GRPVECTOR& v)
{
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}

GRPVECTOR GRPVECTOR::operator=(const GRPPOINT& p)
{
  x = p.x;
  y = p.y;
  z = p.z;
  return *this;
}

// After Set(1, 2, 3, 0) this vector has w = 0, but the returned copy has w = 1; read w from the
// object itself.
GRPVECTOR GRPVECTOR::Set(float nx, float ny, float nz, float nw)
{
  x = nx;
  y = ny;
  z = nz;
  w = nw;
  return *this;
}

GRPVECTOR GRPVECTOR::Set(const GRPVECTOR& v)
{
  return Set(v.x, v.y, v.z, v.w);
}

GRPPOINT GRPVECTOR::ToPoint() const
{
  return GRPPOINT(x, y, z);
}

std::string GRPVECTOR::ToString() const
{
  // "%f" of the largest float takes 47 characters.
  char buffer[160];
  // Three such numbers, two commas and the terminator need 3 * 47 + 3 = 144 characters, which fit.
  KFORMATTER::FormatNarrow(buffer, sizeof(buffer), "%f,%f,%f", (double)x, (double)y, (double)z);
  return buffer;
}

//----------------------------------------------------------------------------
// Arithmetic
//----------------------------------------------------------------------------
GRPVECTOR GRPVECTOR::operator+(const GRPVECTOR& v) const
{
  return GRPVECTOR(x + v.x, y + v.y, z + v.z);
}

GRPVECTOR GRPVECTOR::operator-(const GRPVECTOR& v) const
{
  return GRPVECTOR(x - v.x, y - v.y, z - v.z);
}

GRPVECTOR GRPVECTOR::operator*(float s) const
{
  return GRPVECTOR(x * s, y * s, z * s);
}

GRPVECTOR GRPVECTOR::operator/(float s) const
{
  return GRPVECTOR(x / s, y / s, z / s);
}

GRPVECTOR& GRPVECTOR::operator+=(const GRPVECTOR& v)
{
  Set(x + v.x, y + v.y, z + v.z, 0.0f);
  return *this;
}

GRPVECTOR& GRPVECTOR::operator-=(const GRPVECTOR& v)
{
  Set(x - v.x, y - v.y, z - v.z, 0.0f);
  return *this;
}

GRPVECTOR GRPVECTOR::operator/=(float s)
{
  x /= s;
  y /= s;
  z /= s;
  return *this;
}

GRPVECTOR GRPVECTOR::GetCrossProduct(const GRPVECTOR& v) const
{
  return CrossProduct(*this, v);
}

void GRPVECTOR::Cross(const GRPVECTOR& a, const GRPVECTOR& b)
{
  // The product is complete before x is written, so a or b may be this vector.
  GRPVECTOR c = CrossProduct(a, b);
  x = c.x;
  y = c.y;
  z = c.z;
}

void GRPVECTOR::Cross(const GRPVECTOR* a, const GRPVECTOR* b)
{
  Cross(*a, *b);
}

GRPVECTOR GRPVECTOR::CrossProduct(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return GRPVECTOR(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float GRPVECTOR::Dot(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

float GRPVECTOR::DotProduct(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return Dot(a, b);
}

//----------------------------------------------------------------------------
// Lengths and directions
//----------------------------------------------------------------------------
float GRPVECTOR::GetLengthSquared() const
{
  return x * x + y * y + z * z;
}

float GRPVECTOR::GetLength() const
{
  return (float)std::sqrt((double)GetLengthSquared());
}

float GRPVECTOR::GetDistance(const GRPVECTOR& a, const GRPVECTOR& b)
{
  return (a - b).GetLength();
}

float GRPVECTOR::GetDistance(const GRPVECTOR* a, const GRPVECTOR* b)
{
  return GetDistance(*a, *b);
}

void GRPVECTOR::Normalize()
{
  float length = GetLength();
  if (length <= 1e-6f)
    return;
  x /= length;
  y /= length;
  z /= length;
}

void GRPVECTOR::GetNormalized(GRPVECTOR& out) const
{
  out = *this / GetLength();
}

void GRPVECTOR::SetFromAngles(float a, float b, float c)
{
  // With b = 0, a = 0 gives (1, 0, 0) and a = 90 gives (0, 0, 1); b = 90 points along +y for every
  // a.
  double ra = a * GRPVECTOR_DEGTORAD;
  double rb = b * GRPVECTOR_DEGTORAD;
  x = (float)(std::cos(ra) * std::cos(rb));
  y = (float)std::sin(rb);
  z = (float)(std::sin(ra) * std::cos(rb));
  Normalize();
}

void GRPVECTOR::Rotate(float angle, float ax, float ay, float az)
{
  GRPMATRIX rotation;
  rotation.BuildAxisAngleRotationMatrix(angle, ax, ay, az);
  // Set takes w from the transformed result too; plain assignment would keep the old one.
  Set(rotation.TransformPoint(*this));
}

float GRPVECTOR::GetAngle2D(const GRPVECTOR& a, const GRPVECTOR& b)
{
  // atan2 answers between -180 and 180 degrees once scaled, so negative angles get a full turn
  // added: from (0, 0) to (0, -1) is -90, returned as 270.
  float angle = std::atan2(b.y - a.y, b.x - a.x) * 57.29579f;
  if (angle < 0.0f)
    angle += 360.0f;
  return angle;
}

//----------------------------------------------------------------------------
// 2-D operations
//----------------------------------------------------------------------------
namespace
{
// The bounds may come in either order.
bool WithinRange(float v, float a, float b)
{
  return v >= std::fmin(a, b) && v <= std::fmax(a, b);
}
} // namespace

bool GRPVECTOR::IntersectLines2D(const GRPPOINT* p1, const GRPPOINT* p2, const GRPPOINT* p3,
                                 const GRPPOINT* p4, GRPPOINT* out)
{
  // The determinant is also zero when either pair of points coincides. For (0,0)-(4,0) and
  // (1,-1)-(1,1), d = 8, a = 0 and b = 2, giving the crossing (1, 0) and t = 2 / 8 = 0.25, inside.
  // The extent of p3p4 is not tested. out must not be one of the four points, because they are
  // read again after out->x is written.
  float d = (p1->x - p2->x) * (p3->y - p4->y) - (p1->y - p2->y) * (p3->x - p4->x);
  if (d == 0.0f)
    return false;
  float a = p1->x * p2->y - p1->y * p2->x;
  float b = p3->x * p4->y - p3->y * p4->x;
  out->x = (a * (p3->x - p4->x) - (p1->x - p2->x) * b) / d;
  out->y = (a * (p3->y - p4->y) - (p1->y - p2->y) * b) / d;
  // Within p1p2 by the crossing's parameter along it, not by the rounded
  // point: an axis-aligned segment has no width to hold it.
  double t = ((double)(p1->x - p3->x) * (p3->y - p4->y) - (double)(p1->y - p3->y) * (p3->x - p4->x)) / d;
  return t >= -1e-5 && t <= 1.0 + 1e-5;
}

int GRPVECTOR::Orientation2D(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r)
{
  // For (0,0), (1,0), (1,1), v = -1, so the answer is 2, a left turn with y up.
  float v = (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
  if (v == 0.0f)
    return 0;
  return v > 0.0f ? 1 : 2;
}

// Tests only the bounding box, so it proves q is on the segment only when the three points are
// already known to be collinear.
bool GRPVECTOR::OnSegment2D(const GRPPOINT* p, const GRPPOINT* q, const GRPPOINT* r)
{
  return WithinRange(q->x, p->x, r->x) && WithinRange(q->y, p->y, r->y);
}

bool GRPVECTOR::SegmentsIntersect2D(const GRPPOINT* p1, const GRPPOINT* q1, const GRPPOINT* p2,
                                    const GRPPOINT* q2)
{
  int o1 = Orientation2D(p1, q1, p2);
  int o2 = Orientation2D(p1, q1, q2);
  int o3 = Orientation2D(p2, q2, p1);
  int o4 = Orientation2D(p2, q2, q1);
  // Each segment's ends lie differently about the other's line, so they cross or touch.
  if (o1 != o2 && o3 != o4)
    return true;
  // Collinear segments have four zero orientations and are settled by range: (0,0)-(2,0) and
  // (1,0)-(3,0) meet because x = 1 lies in 0..2.
  return (o1 == 0 && OnSegment2D(p1, p2, q1)) || (o2 == 0 && OnSegment2D(p1, q2, q1)) ||
         (o3 == 0 && OnSegment2D(p2, p1, q2)) || (o4 == 0 && OnSegment2D(p2, q1, q2));
}
