#include "geometry/grpmappingprojection.h"

GRPMAPPINGPROJECTION::GRPMAPPINGPROJECTION() : origin(0, 0, 0), axis(0, 0, 1), scale(1, 1, 1) {}

bool GRPMAPPINGPROJECTION::ApplyToMesh(GRPMESH* mesh, const GRPAABB& box)
{
  return false;
}
