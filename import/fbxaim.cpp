/*
 * Points a camera at a target node; the light cast works on the camera pointer, so lights pass the
 * first cast too.
 */
#include "import/fbxaim.h"

#include "graphics/grpcamera.h"
#include "graphics/grplight.h"

bool FBXAIM::Aim(GRPNODE* holder, GRPNODE* aim)
{
  auto* camera = dynamic_cast<GRPCAMERA*>(holder);
  if (!camera || !aim || aim == holder)
    return false;
  camera->SetTarget(aim);
  camera->SetTargetMode(1);
  if (auto* light = dynamic_cast<GRPLIGHT*>(camera))
    light->SetType(2);
  return true;
}
