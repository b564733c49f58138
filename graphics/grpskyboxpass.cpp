#include "graphics/grpskyboxpass.h"

#include "graphics/grpelement.h"
#include "graphics/grpshaderlibrary.h"

bool GRPSKYBOXPASS::Init()
{
  // The named camera, found now that the pass has its scene.
  GRPPASS::Init();
  if (!SetupScreenPlane(material.Get()))
    return false;
  plane->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Skybox"));
  return true;
}
