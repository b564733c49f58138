#ifndef MOPRA_GEOMETRY_GRPANCHORPOINT_H
#define MOPRA_GEOMETRY_GRPANCHORPOINT_H

#include <cstdint>

#include "foundation/grppoint.h"

// Point types of a contour record.
enum GRPANCHORPOINT_TYPE : int32_t
{
  GRPANCHORPOINT_LINE = 0,
  GRPANCHORPOINT_ANCHOR = 1,  // quadratic: anchor, anchor, control
  GRPANCHORPOINT_CUBIC = 2,   // cubic: start, control, control, end
  GRPANCHORPOINT_CONTROL = 3,
};

// One point of a contour with its type. The point's leading word carries a
// vertex number through the meshing algorithms.
class GRPANCHORPOINT
{
public:
  int32_t type = GRPANCHORPOINT_LINE;
  GRPPOINT point;

  explicit GRPANCHORPOINT(int32_t type = GRPANCHORPOINT_LINE) : type(type) {}
  GRPANCHORPOINT(int32_t type, const GRPPOINT& point) : type(type), point(point) {}

  GRPPOINT GetPoint() const { return point; }
  // "L", "B" or "C".
  static char TypeLetter(int32_t type) { return type == 1 ? 'B' : (type == 3 ? 'C' : 'L'); }

  // The vertex number kept in a point's leading word.
  static int32_t IndexOf(const GRPPOINT& p) { return (int32_t)(intptr_t)p.data; }
  static void SetIndex(GRPPOINT& p, int32_t index) { p.data = (void*)(intptr_t)index; }
};

#endif
