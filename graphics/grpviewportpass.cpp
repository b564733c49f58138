/*
 * Draws the main list again through a perspective viewport, clearing depth alone so that colours
 * already in the target stay.
 */
#include "graphics/grpviewportpass.h"

#include <GL/glew.h>

#include "graphics/grpscene.h"
#include "graphics/grpviewport.h"

GRPVIEWPORTPASS::GRPVIEWPORTPASS() : GRPPASS(u"background")
{
  shareMainDrawList = true;
  clearMask = GL_DEPTH_BUFFER_BIT;
}

bool GRPVIEWPORTPASS::Init()
{
  if (!scene)
    return false;
  if (!viewportMadeByPass)
    CreateViewport(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  if (!viewport)
    return false;
  viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
  viewport->SetPosition(rect[0], rect[1]);
  // Corners (0.5, 0) and (1, 0.5) give position (0.5, 0) and size (0.5, 0.5).
  viewport->SetSize(rect[2] - rect[0], rect[3] - rect[1]);
  if (!camera && !cameraName.IsEmpty())
    SetCamera(scene->FindCamera(cameraName.Get()));
  return true;
}

void GRPVIEWPORTPASS::Begin()
{
  GRPPASS::Begin();
}

void GRPVIEWPORTPASS::End()
{
  SetScissor(false, 0, 0, 0, 0);
  ApplyState();
  GRPPASS::End();
}
