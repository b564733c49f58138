#include "graphics/grpshadowpointlightpass.h"

#include <GL/glew.h>

#include "graphics/grpcamera.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpviewport.h"

GRPSHADOWPOINTLIGHTPASS::GRPSHADOWPOINTLIGHTPASS() : GRPSHADOWPASS(6, 512.0f)
{
  useLights = false;
}

bool GRPSHADOWPOINTLIGHTPASS::Init()
{
  if (!light)
    SetLight(FindSceneLight());
  // Nothing to hang the camera on: the pass draws nothing.
  if (!light || !scene)
    return true;
  // The viewport covers a whole face of the cube.
  SetUpCubeFaceViewport(u"OmniView", (float)GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE, 1.0e-6f);
  CreateCamera(GRPCAMERA_TARGETMODE_FREE);
  if (camera)
  {
    camera->SetParentOrThrow(light);
    camera->SetFieldOfView(90.0f);
    camera->SetViewport(viewport);
  }
  return CreateCubeDepthTarget();
}

bool GRPSHADOWPOINTLIGHTPASS::CreateCubeDepthTarget()
{
  return MakeDepthCube(GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE);
}

void GRPSHADOWPOINTLIGHTPASS::BeginIteration()
{
  if (!camera || !framebuffer || currentIteration < 0 || currentIteration >= 6)
    return;
  // The camera hangs on the light: its own origin is the light's position.
  camera->SetPosition(0.0f, 0.0f, 0.0f);
  if (viewport)
    viewport->Update();
  TurnCameraToCubeFace(currentIteration);
  AttachCubeFace(currentIteration);
}

void GRPSHADOWPOINTLIGHTPASS::Begin()
{
  if (!camera || !framebuffer)
    return;
  GRPPASS::Begin();
}

void GRPSHADOWPOINTLIGHTPASS::PrepareDrawable(GRPDRAWABLE* drawable)
{
  GRPSHADOWPASS::PrepareDrawable(drawable);
  SendFaceMatrix();
}

void GRPSHADOWPOINTLIGHTPASS::End()
{
  if (!camera || !framebuffer)
    return;
  GRPPASS::End();
  RestoreAfterDrawing();
  GRPGL::BindFramebuffer(0);
}
