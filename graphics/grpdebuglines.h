#ifndef MOPRA_GRAPHICS_GRPDEBUGLINES_H
#define MOPRA_GRAPHICS_GRPDEBUGLINES_H

#include <cstdint>
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/grppoint.h"
#include "foundation/kvector.h"

class GRPELEMENT;
class GRPMESH;

// The point list of a debug line drawing, built shape by shape, and the
// line element made from it: consecutive points form the segments (0-1,
// 2-3, ...), drawn as GL_LINES.
class GRPDEBUGLINES
{
public:
  void Add(float x, float y, float z) { points.push_back(GRPPOINT(x, y, z)); }
  void Segment(const GRPPOINT& a, const GRPPOINT& b);
  // The 12 edges of the box between the corners.
  void AddBoxEdges(const GRPPOINT& low, const GRPPOINT& high);
  // The 12 edges of the light marker: a double pyramid with apexes at
  // y = +-1.5 over the square (-1, 0, -1)-(1, 0, 1).
  void AddLightShape();
  // Three segments from -half to half along x, y and z.
  void AddAxes(float half);
  // For every vertex of the mesh, from its position along its normal.
  void AddNormals(GRPMESH* mesh, float length);
  // Segments between consecutive points of the list.
  void AddPolyline(const KVECTOR<GRPPOINT*>& list);

  uint32_t GetCount() const { return (uint32_t)points.size(); }
  const KVECTOR<GRPPOINT*>& List();

  // A line element of the points (an odd last point is left out), the
  // positions times scale, with the program and element colour. The element
  // has no node.
  static GRPELEMENT* CreateElement(const KVECTOR<GRPPOINT*>& list, float scale, const char16_t* program,
                                   const GRPCOLOR& color);
  GRPELEMENT* CreateElement(float scale, const char16_t* program, const GRPCOLOR& color)
  {
    return CreateElement(List(), scale, program, color);
  }

private:
  std::vector<GRPPOINT> points;
  KVECTOR<GRPPOINT*> list;
};

#endif
