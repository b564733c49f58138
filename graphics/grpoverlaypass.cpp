/*
 * Draws in two iterations per render, steered by currentIteration: Begin sets up blending and the
 * mask program for iteration 0, then a stencil-only drawing for iteration 1. End acts after
 * iteration 1 alone and switches to a stencil test for what is drawn next. Init comes before both,
 * as it sets up the viewport and the plane.
 */
#include "graphics/grpoverlaypass.h"

#include <GL/glew.h>

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpviewport.h"

GRPOVERLAYPASS::GRPOVERLAYPASS() : GRPBACKGROUNDPASS(u"overlay")
{
  priority = 0;
  clearMask = GL_STENCIL_BUFFER_BIT;
  iterations = 2;
  useLights = false;
  program = GRPSHADERLIBRARY::GetProgram(u"Overlay");
}

bool GRPOVERLAYPASS::Init()
{
  if (!viewportMadeByPass)
    CreateViewport(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  if (!viewport)
    return false;
  viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  // rect holds two corners here: 0.25, 0.25, 0.75, 1 gives position 0.25, 0.25 and size 0.5, 0.75.
  viewport->SetPosition(rect[0], rect[1]);
  viewport->SetSize(rect[2] - rect[0], rect[3] - rect[1]);
  viewport->Update();
  GRPMATERIAL* planeMaterial = material.Get();
  if (!planeMaterial && !materialName.IsEmpty())
    planeMaterial = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(materialName.Get());
  return SetupScreenPlane(planeMaterial);
}

void GRPOVERLAYPASS::Begin()
{
  if (currentIteration == 0)
  {
    // Set afresh at every render, since the last one ended with colour writes off and the depth
    // test on.
    SetDepthWrite(false);
    SetDepthTest(false);
    SetDepthFunc(GL_ALWAYS);
    SetColorWrite(true);
    SetBlending(true, GRPGL_BLEND_ALPHA);
    if (plane)
      plane->SetProgram(program);
    AddStateFlags(0xAA);
    clearMask = 0;
    DisableStencilTest();
    GRPPASS::SetProgram(GRPSHADERLIBRARY::GetProgram(u"Mask"));
  }
  else if (currentIteration == 1)
  {
    SetBlending(false, 0);
    clearMask = GL_STENCIL_BUFFER_BIT;
    GRPPASS::SetProgram(GRPSHADERLIBRARY::GetProgram(u"Overlay"));
    BeginStencilWrite(1);
  }
  else
    return;
  GRPPASS::Begin();
}

void GRPOVERLAYPASS::End()
{
  if (currentIteration != 1)
    return;
  SetDepthTest(true);
  SetDepthFunc(GL_LESS);
  BeginStencilTest(1);
  clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  GRPPASS::Begin();
}
