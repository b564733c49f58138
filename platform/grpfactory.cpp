#include "platform/grpfactory.h"

#include "geometry/grpmesh.h"
#include "graphics/grpelement.h"

GRPMESH* GRPFACTORY::CreateMesh()
{
  return new GRPMESH();
}

GRPELEMENT* GRPFACTORY::CreateElement()
{
  return new GRPELEMENT();
}
