#ifndef MOPRA_GEOMETRY_GRPMAPPINGPROJECTIONCUBIC_H
#define MOPRA_GEOMETRY_GRPMAPPINGPROJECTIONCUBIC_H

#include "geometry/grpmappingprojection.h"

// Box projection: each vertex takes u, v from the two box axes across its
// normal's strictly largest component (z: x, y; x: z, y; y: x, z);
// a vertex without one gets (0, 0).
class GRPMAPPINGPROJECTIONCUBIC : public GRPMAPPINGPROJECTION
{
public:
  bool ApplyToMesh(GRPMESH* mesh, const GRPAABB& box) override;
};

#endif
