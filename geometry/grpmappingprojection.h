#ifndef MOPRA_GEOMETRY_GRPMAPPINGPROJECTION_H
#define MOPRA_GEOMETRY_GRPMAPPINGPROJECTION_H

#include "foundation/grpaabb.h"
#include "foundation/grpvector.h"

class GRPELEMENT;
class GRPMESH;

// Texture-coordinate projection applied to a finished mesh. The base class
// projects nothing. Callers make one on the stack and apply it once.
class GRPMAPPINGPROJECTION
{
public:
  GRPMAPPINGPROJECTION();
  virtual ~GRPMAPPINGPROJECTION() = default;

  // Brings the element's bounding box up to date and projects its mesh.
  bool Apply(GRPELEMENT* element);
  // Writes texture coordinates into every vertex record of the mesh, from
  // the mesh's bounds given in box; false when nothing was projected.
  virtual bool ApplyToMesh(GRPMESH* mesh, const GRPAABB& box);

protected:
  GRPVECTOR origin;
  GRPVECTOR axis;
  GRPVECTOR scale;
};

#endif
