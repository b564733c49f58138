#ifndef MOPRA_GEOMETRY_GRPBEZIERSPLINE_H
#define MOPRA_GEOMETRY_GRPBEZIERSPLINE_H

#include "foundation/grppoint.h"
#include "foundation/kvector.h"

class GRPSPLINE;

// Control polygon of one curve: owned points.
typedef KVECTOR<GRPPOINT*> GRPBEZIERANCHORS;

// Bezier curves of any degree in the plane (Bernstein form). A contour is
// cut into control polygons at its cubic starts (type 2), each start ending
// one curve and beginning the next. Evaluated points have z = 0.
class GRPBEZIERSPLINE
{
public:
  GRPBEZIERSPLINE() = default;
  GRPBEZIERSPLINE(const GRPBEZIERSPLINE&) = delete;
  GRPBEZIERSPLINE& operator=(const GRPBEZIERSPLINE&) = delete;
  virtual ~GRPBEZIERSPLINE();

  virtual GRPPOINT* PointAt(GRPPOINT* result, const GRPBEZIERANCHORS* anchors, float t);
  // Appends the contour's control polygons; the current one is the first.
  virtual bool SetFromSpline(const GRPSPLINE* contour);
  // y of the current curve at t.
  virtual float ValueAt(float t);

  // Deletes the polygons (not their points) and empties the list.
  bool ClearAnchors();
  GRPPOINT* Evaluate(GRPPOINT* result, float t) { return PointAt(result, current, t); }
  // Line points sampled from every curve of the contour at t = 0, dt, ...
  // (t accumulated in single precision); null when it cannot be made.
  GRPSPLINE* Tessellate(const GRPSPLINE* contour, int samples);
  float ValueAtDirect(float t);
  void DumpValues();

  static float Binomial(float n, float k);
  static float Factorial(float x);
  // Ends of ValueAtDirect given zero weight so far.
  static int GetDirectEndCount();

  KVECTOR<GRPBEZIERANCHORS*>* GetAnchors() { return &anchors; }
  const GRPBEZIERANCHORS* GetCurrent() const { return current; }

protected:
  // Builds control polygons from the contour into the list.
  static void BuildAnchors(const GRPSPLINE* contour, KVECTOR<GRPBEZIERANCHORS*>& lists);
  static void DeleteAnchors(KVECTOR<GRPBEZIERANCHORS*>& lists);
  // Bernstein weight of point i of n at t.
  static float Weight(int n, int i, float t);

  KVECTOR<GRPBEZIERANCHORS*> anchors;
  KVECTOR<GRPBEZIERANCHORS*> spare;
  GRPBEZIERANCHORS* current = nullptr;
};

#endif
