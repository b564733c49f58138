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

GRPSHADOWPOINTLIGHTPASS::~GRPSHADOWPOINTLIGHTPASS()
{
  DeleteCubeDepthTarget();
}

void GRPSHADOWPOINTLIGHTPASS::DeleteCubeDepthTarget()
{
  if (framebuffer)
  {
    GRPGL::BindFramebuffer(0);
    GRPGL::DeleteFramebuffer(framebuffer);
  }
  if (cubeTexture)
    GRPGL::DeleteTexture(cubeTexture);
  framebuffer = cubeTexture = 0;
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
    camera->SetParent(light);
    camera->SetFieldOfView(90.0f);
    camera->SetViewport(viewport);
  }
  CollectShadowCasters();
  return CreateCubeDepthTarget();
}

bool GRPSHADOWPOINTLIGHTPASS::CreateCubeDepthTarget()
{
  DeleteCubeDepthTarget();
  const int32_t side = GRPSHADOWPOINTLIGHTPASS_CUBE_SIZE;
  cubeTexture = GRPGL::CreateDepthCubeMap(side, side);
  framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::AttachDepthTexture(cubeTexture);
  GRPGL::SetDrawBuffer(GL_NONE);
  GRPGL::SetReadBuffer(GL_NONE);
  GRPGL::BindFramebuffer(0);
  return true;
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
  GRPGL::BindFramebuffer(framebuffer);
  // A depth texture belongs at the depth attachment: at a colour attachment
  // the framebuffer is incomplete and every draw fails.
  GRPGL::AttachTexture(GL_DEPTH_ATTACHMENT, cubeTexture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + currentIteration, 0);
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
  if (!program)
    return;
  int32_t at = program->GetLocations().lightSpaceMatrix;
  if (at != -1)
    program->SetUniformMatrixAt(at, viewProjection.m);
}

void GRPSHADOWPOINTLIGHTPASS::End()
{
  if (!camera || !framebuffer)
    return;
  GRPPASS::End();
  RestoreAfterDrawing();
  GRPGL::BindFramebuffer(0);
}
