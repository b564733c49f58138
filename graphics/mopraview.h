#ifndef MOPRA_GRAPHICS_MOPRAVIEW_H
#define MOPRA_GRAPHICS_MOPRAVIEW_H

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"

namespace MOPRA
{
// What the entity-layer programs take from a camera: its two matrices and
// its position in world space. The entity camera implements it.
class VIEW
{
public:
  virtual ~VIEW() = default;
  virtual const GRPMATRIX& GetViewMatrix() = 0;
  virtual const GRPMATRIX& GetProjectionMatrix() = 0;
  virtual GRPVECTOR GetPosition() = 0;
};
} // namespace MOPRA

#endif
