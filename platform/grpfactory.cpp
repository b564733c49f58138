#include "platform/grpfactory.h"

#include "geometry/grpmesh.h"
#include "graphics/grpelement.h"

GRPRENDERER* GRPFACTORY::currentRenderer = nullptr;

void GRPFACTORY::ForgetRenderer(GRPRENDERER* renderer)
{
  if (currentRenderer == renderer)
    currentRenderer = nullptr;
}

GRPMESH* GRPFACTORY::CreateMesh()
{
  return new GRPMESH();
}

GRPELEMENT* GRPFACTORY::CreateElement()
{
  return new GRPELEMENT();
}
