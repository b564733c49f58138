/*
 * Apply is the fixed frame around the virtual step: it refreshes the bounds first, because an
 * override may scale positions by their extents.
 */
#include "geometry/grpmappingprojection.h"

#include "graphics/grpelement.h"

GRPMAPPINGPROJECTION::GRPMAPPINGPROJECTION() : origin(0, 0, 0), axis(0, 0, 1), scale(1, 1, 1) {}

bool GRPMAPPINGPROJECTION::ApplyToMesh(GRPMESH* mesh, const GRPAABB& box)
{
  return false;
}

bool GRPMAPPINGPROJECTION::Apply(GRPELEMENT* element)
{
  if (!element || !element->GetMesh())
    return false;
  element->UpdateBoundingBox();
  return ApplyToMesh(element->GetMesh(), *element->GetBoundingBox());
}
