/*
 * Edits and measures contours and answers plane geometry questions about them. The bounding box
 * and the segment fractions are stored results, worked out from the records when asked for and not
 * refreshed by an edit, so they must be computed again after points change. The static predicates
 * need no contour: PointInPolygon rests on SegmentsIntersect, and both rest on Orientation and
 * OnSegmentBox.
 */
#include "geometry/grpspline.h"

#include <algorithm> // std::min, std::max, std::swap
#include <cmath>     // atan2, sqrt
#include <new>       // std::nothrow
#include <string>

GRPSPLINE::GRPSPLINE() : boundingBox(-1.0f, -1.0f, 1.0f, 1.0f) {}

GRPSPLINE::~GRPSPLINE() = default;

bool GRPSPLINE::AddPoint(int32_t type, const GRPPOINT& point)
{
  return points.Add(GRPANCHORPOINT(type, point));
}

void GRPSPLINE::Reserve(uint32_t n)
{
  if (n > points.capacity)
    points.Resize(n);
}

bool GRPSPLINE::AppendPoints(const GRPSPLINE* other)
{
  if (!other)
    return false;
  const uint32_t n = other->points.size;
  // Room comes before the two pointers are taken, since growing can move the array; n is read
  // earlier still, so appending a contour to itself copies just the records it had.
  Reserve(points.size + n);
  GRPANCHORPOINT* to = points.data + points.size;
  const GRPANCHORPOINT* from = other->points.data;
  for (uint32_t i = 0; i < n; i++)
  {
    // As a record made from the other's type and point: the trailing word
    // is not copied.
    to[i] = from[i];
    to[i].point.tail = 0;
  }
  points.size += n;
  return true;
}

GRPSPLINE* GRPSPLINE::Clone() const
{
  GRPSPLINE* copy = new (std::nothrow) GRPSPLINE();
  if (!copy)
    return nullptr;
  copy->AppendPoints(this);
  return copy;
}

const GRPBB& GRPSPLINE::ComputeBoundingBox()
{
  // An empty contour keeps the box it had, at first the one from the constructor.
  if (!points.size)
    return boundingBox;
  GRPPOINT low = points.data[0].point, high = low;
  for (uint32_t i = 1; i < points.size; i++)
  {
    const GRPPOINT& p = points.data[i].point;
    low.x = std::min(low.x, p.x);
    low.y = std::min(low.y, p.y);
    low.z = std::min(low.z, p.z);
    high.x = std::max(high.x, p.x);
    high.y = std::max(high.y, p.y);
    high.z = std::max(high.z, p.z);
  }
  boundingBox.min = GRPPOINT(low.x, low.y, low.z);
  boundingBox.max = GRPPOINT(high.x, high.y, high.z);
  return boundingBox;
}

// Each entry is that segment's own share of the length, not a running sum: segments of 3 and 1
// give 0, 0.75 and 0.25. The leading 0 keeps entry i matched to the segment that ends at point i.
void GRPSPLINE::ComputeSegmentFractions()
{
  segmentFractions.size = 0;
  segmentFractions.Add(0.0f);
  float total = 0.0f;
  for (uint32_t i = 1; i < points.size; i++)
  {
    GRPPOINT d = points.data[i].point - points.data[i - 1].point;
    float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    total += length;
    segmentFractions.Add(length);
  }
  for (uint32_t i = 0; i < segmentFractions.size; i++)
    segmentFractions.data[i] /= total;
}

// Shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) gives 2. A repeated first point adds
// nothing, as its closing term cancels out.
bool GRPSPLINE::IsCounterClockwise() const
{
  uint32_t n = points.size;
  float area = 0.0f;
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPPOINT& a = points.data[i].point;
    const GRPPOINT& b = points.data[(i + 1) % n].point;
    area += a.x * b.y - b.x * a.y;
  }
  return area > GRPSPLINE_EPSILON;
}

bool GRPSPLINE::Reverse()
{
  // j is one past the record to swap, so an empty contour cannot wrap below zero. Types travel
  // with their points.
  for (uint32_t i = 0, j = points.size; i + 1 < j; i++, j--)
    std::swap(points.data[i], points.data[j - 1]);
  return true;
}

bool GRPSPLINE::ContainsPoint(const GRPANCHORPOINT& point) const
{
  return ContainsPoint(point.point.x, point.point.y);
}

bool GRPSPLINE::ContainsPoint(float px, float py) const
{
  bool inside = false;
  uint32_t n = points.size;
  for (uint32_t i = 0, j = n - 1; i < n; j = i++)
  {
    const GRPPOINT& vi = points.data[i].point;
    const GRPPOINT& vj = points.data[j].point;
    // The two comparisons with py differ just when the edge spans that height, and a vertex
    // exactly at py counts as above, so two edges rising through it toggle once.
    if (vj.y != vi.y && (py < vi.y) != (py < vj.y) && px < (py - vi.y) / (vj.y - vi.y) * (vj.x - vi.x) + vi.x)
      inside = !inside;
  }
  return inside;
}

void GRPSPLINE::DumpTypes() const
{
  std::string letters;
  for (uint32_t i = 0; i < points.size; i++)
    letters += GRPANCHORPOINT::TypeLetter(points.data[i].type);
}

int GRPSPLINE::Orientation(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r)
{
  float v = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
  if (v == 0.0f)
    return GRPSPLINE_COLLINEAR;
  return v > GRPSPLINE_EPSILON ? GRPSPLINE_CLOCKWISE : GRPSPLINE_COUNTERCLOCKWISE;
}

// A box test alone: it proves q lies on the segment only once Orientation has given 0 for the
// three points.
bool GRPSPLINE::OnSegmentBox(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r)
{
  return q.x >= std::min(p.x, r.x) && q.x <= std::max(p.x, r.x) && q.y >= std::min(p.y, r.y) &&
         q.y <= std::max(p.y, r.y);
}

bool GRPSPLINE::SegmentsIntersect(const GRPPOINT& p1, const GRPPOINT& q1, const GRPPOINT& p2, const GRPPOINT& q2)
{
  int o1 = Orientation(p1, q1, p2), o2 = Orientation(p1, q1, q2);
  int o3 = Orientation(p2, q2, p1), o4 = Orientation(p2, q2, q1);
  // Each segment has the other's ends on different sides. What remains is an end lying on the
  // other segment's line, which counts if it is within that segment's box.
  if (o1 != o2 && o3 != o4)
    return true;
  return (o1 == 0 && OnSegmentBox(p1, p2, q1)) || (o2 == 0 && OnSegmentBox(p1, q2, q1)) ||
         (o3 == 0 && OnSegmentBox(p2, p1, q2)) || (o4 == 0 && OnSegmentBox(p2, q1, q2));
}

bool GRPSPLINE::PointInPolygon(const KVECTOR<GRPPOINT*>& polygon, const GRPPOINT& p)
{
  uint32_t n = polygon.size;
  if (n < 3)
    return false;
  GRPPOINT rayEnd(10000.0f, p.y, 0.0f);
  uint32_t count = 0;
  for (uint32_t i = 0; i < n; i++)
  {
    const GRPPOINT& a = *polygon.data[i];
    const GRPPOINT& b = *polygon.data[(i + 1) % n];
    if (!SegmentsIntersect(a, b, p, rayEnd))
      continue;
    // The point is in line with the edge: either on it, or the edge runs along the ray and is left
    // out of the count.
    if (Orientation(a, p, b) == 0)
    {
      if (OnSegmentBox(a, p, b))
        return true;
      continue;
    }
    count++;
  }
  return count % 2 == 1;
}

// Cross product of a - b and c - b, 0 when the three are in line; a (1,0), b (0,0), c (0,1) gives
// 1.
double GRPSPLINE::Cross2D(double ax, double ay, double bx, double by, double cx, double cy)
{
  long double r = ((long double)ax - bx) * ((long double)cy - by) - ((long double)ay - by) * ((long double)cx - bx);
  return (double)r;
}

float GRPSPLINE::Angle2D(const GRPPOINT& a, const GRPPOINT& b)
{
  // atan2 gives negative angles below the x axis: straight down is -90, returned as 270.
  float angle = (float)atan2((double)(b.y - a.y), (double)(b.x - a.x)) * 57.29579f;
  return angle < 0.0f ? angle + 360.0f : angle;
}
