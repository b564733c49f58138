#ifndef MOPRA_GEOMETRY_GRPSPLINE_H
#define MOPRA_GEOMETRY_GRPSPLINE_H

#include <cstdint>

#include "foundation/grpbb.h"
#include "foundation/kvector.h"
#include "geometry/grpanchorpoint.h"

// Tolerance of the outline predicates.
const float GRPSPLINE_EPSILON = 1e-11f;

// Orientation of three points with y up.
enum GRPSPLINE_ORIENTATION
{
  GRPSPLINE_COLLINEAR = 0,
  GRPSPLINE_CLOCKWISE = 1,
  GRPSPLINE_COUNTERCLOCKWISE = 2,
};

// A contour: an ordered list of point records, held by value in one array
// (a record's address holds until the next point is added). Closed
// contours end with a repetition of their first point; nothing adds a
// closing edge.
class GRPSPLINE
{
public:
  GRPSPLINE();
  GRPSPLINE(const GRPSPLINE&) = delete;
  GRPSPLINE& operator=(const GRPSPLINE&) = delete;
  ~GRPSPLINE();

  bool AddPoint(int32_t type, const GRPPOINT& point);
  bool AddPoint2D(int32_t type, float x, float y)
  {
    if (points.size == points.capacity)
      return AddPoint(type, GRPPOINT(x, y, 0.0f));
    // Into the room taken, field by field: fonts add points by the ten
    // thousand.
    GRPANCHORPOINT& record = points.data[points.size++];
    record.type = type;
    record.point.data = nullptr;
    record.point.x = x;
    record.point.y = y;
    record.point.z = 0.0f;
    record.point.tail = 0;
    return true;
  }
  // Copies of every record of the other contour, types included.
  bool AppendPoints(const GRPSPLINE* other);
  bool Assign(const GRPSPLINE& other) { return AppendPoints(&other); }
  // A new contour (curve steps 1, link 0) with copies of the records.
  GRPSPLINE* Clone() const;
  const GRPBB& ComputeBoundingBox();
  void ComputeSegmentFractions();
  // Twice the signed area above the tolerance (y up).
  bool IsCounterClockwise() const;
  bool Reverse();
  // Even-odd test in x and y.
  bool ContainsPoint(const GRPANCHORPOINT& point) const;
  bool ContainsPoint(float px, float py) const;
  void DumpTypes() const;

  // Room for n records in all, taken at once.
  void Reserve(uint32_t n);
  // Empties the contour onto n record slots it does not own (its shape's
  // block), which must outlive it.
  void BorrowPoints(GRPANCHORPOINT* slots, uint32_t n) { points.BorrowUnfilled(slots, n); }
  uint32_t GetCount() const { return points.size; }
  GRPANCHORPOINT* Get(uint32_t i) const { return &points.data[i]; }
  KVECTOR<GRPANCHORPOINT>* GetPoints() { return &points; }
  const KVECTOR<float>* GetSegmentFractions() const { return &segmentFractions; }
  GRPBB* GetBoundingBox() { return &boundingBox; }

  //--- predicates on x and y
  static int Orientation(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r);
  static int Orientation(const GRPANCHORPOINT& p, const GRPANCHORPOINT& q, const GRPANCHORPOINT& r)
  {
    return Orientation(p.point, q.point, r.point);
  }
  // q within the x and y ranges of p and r, bounds included.
  static bool OnSegmentBox(const GRPPOINT& p, const GRPPOINT& q, const GRPPOINT& r);
  static bool OnSegmentBox(const GRPANCHORPOINT& p, const GRPANCHORPOINT& q, const GRPANCHORPOINT& r)
  {
    return OnSegmentBox(p.point, q.point, r.point);
  }
  static bool SegmentsIntersect(const GRPPOINT& p1, const GRPPOINT& q1, const GRPPOINT& p2, const GRPPOINT& q2);
  static bool SegmentsIntersect(const GRPANCHORPOINT& p1, const GRPANCHORPOINT& q1, const GRPANCHORPOINT& p2,
                                const GRPANCHORPOINT& q2)
  {
    return SegmentsIntersect(p1.point, q1.point, p2.point, q2.point);
  }
  // Ray cast towards x = 10000; a point on an edge is inside.
  static bool PointInPolygon(const KVECTOR<GRPPOINT*>& polygon, const GRPPOINT& p);
  static double Cross2D(double ax, double ay, double bx, double by, double cx, double cy);
  // Direction of b - a in degrees, [0, 360).
  static float Angle2D(const GRPPOINT& a, const GRPPOINT& b);

  int32_t curveSteps = 1;
  uint32_t link = 0;

private:
  GRPBB boundingBox;
  KVECTOR<GRPANCHORPOINT> points;
  KVECTOR<float> segmentFractions;
};

#endif
