#include "platform/grpfactory.h"

GRPRENDERER* GRPFACTORY::currentRenderer = nullptr;

void GRPFACTORY::ForgetRenderer(GRPRENDERER* renderer)
{
  if (currentRenderer == renderer)
    currentRenderer = nullptr;
}
