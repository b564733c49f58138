/*
 * Passes file and folder creation to the platform factory and holds the statics shared by all
 * graphics factories.
 */
#include "platform/grpfactory.h"

#include "platform/moprafactory.h"

GRPRENDERER* GRPFACTORY::currentRenderer = nullptr;
GRPFACTORY::ANIMATIONMAKER GRPFACTORY::animationMaker = nullptr;

void GRPFACTORY::ForgetRenderer(GRPRENDERER* renderer)
{
  // An older renderer going away must not clear a newer one.
  if (currentRenderer == renderer)
    currentRenderer = nullptr;
}

GRPFILE* GRPFACTORY::CreateFile()
{
  return MOPRA::FACTORY::GetInstance()->CreateFile();
}

GRPDIR* GRPFACTORY::CreateDir()
{
  return MOPRA::FACTORY::GetInstance()->CreateDir();
}
