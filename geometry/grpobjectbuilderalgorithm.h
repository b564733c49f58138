#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHM_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHM_H

#include "geometry/grpobjectbuilder.h"

class GRPSHAPE;

// A meshing algorithm: makes the mesh of the first contour of a shape. Made
// for one job on the stack or the heap; the shape stays the caller's.
class GRPOBJECTBUILDER::ALGORITHM
{
public:
  explicit ALGORITHM(GRPOBJECTBUILDER* builder = nullptr) : builder(builder) {}
  ALGORITHM(const ALGORITHM&) = delete;
  ALGORITHM& operator=(const ALGORITHM&) = delete;
  virtual ~ALGORITHM() = default;

  virtual GRPELEMENT* CreateElement(GRPSHAPE* shape) = 0;
  // A new mesh with faces only (no vertex arrays).
  virtual GRPMESH* Build(GRPSHAPE* shape) = 0;

  GRPOBJECTBUILDER* GetBuilder() const { return builder; }
  // The last Build was cut short by a refused memory request (its mesh,
  // if any, is not whole).
  bool WasRefused() const { return refused; }

protected:
  // A new element holding the given mesh; the mesh is deleted when the
  // element cannot be made.
  static GRPELEMENT* WrapMesh(GRPMESH* mesh);
  static GRPMESH* NewMesh();

  GRPOBJECTBUILDER* builder;
  bool refused = false;
};

#endif
