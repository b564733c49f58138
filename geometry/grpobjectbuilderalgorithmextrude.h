#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMEXTRUDE_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMEXTRUDE_H

#include <cstdint>

#include "geometry/grpobjectbuilderalgorithm.h"

// Side walls of a solid: a quad of two triangles per contour edge between
// the contour at z = 0 and its copy at z = depth, in layers rings. Vertex k
// of ring boundary i is numbered n·i + k. Callers set the fields directly.
class GRPOBJECTBUILDERALGORITHMEXTRUDE : public GRPOBJECTBUILDER::ALGORITHM
{
public:
  explicit GRPOBJECTBUILDERALGORITHMEXTRUDE(GRPOBJECTBUILDER* builder = nullptr) : ALGORITHM(builder) {}
  ~GRPOBJECTBUILDERALGORITHMEXTRUDE() override = default;

  GRPELEMENT* CreateElement(GRPSHAPE* shape) override;
  GRPMESH* Build(GRPSHAPE* shape) override;

  int32_t pointCount = 0;
  float depth = 1.0f;
  int32_t layers = 1;
  // Wall normals from the contour's edge normals at each corner, else each
  // triangle's face normal.
  uint8_t smoothNormals = 1;
  uint8_t flipNormals = 0;

private:
  // Left-hand normal of the edge a to b, reversed in x and y when flipped.
  GRPPOINT* EdgeNormal(const GRPPOINT& a, const GRPPOINT& b) const;
  void AddWall(GRPMESH* mesh, const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c, const GRPPOINT& d,
               const GRPPOINT& following);
};

#endif
