/*
 * Works in two stages: while its drawables draw, the stencil test passes everywhere and writes the
 * reference, with colour and depth writes off; at the finish the stencil turns read-only and the
 * test becomes an equality.
 */
#include "graphics/grpstencilpass.h"

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/grpshaderlibrary.h"

GRPSTENCILPASS::GRPSTENCILPASS() : GRPPASS(u"stencil")
{
  priority = 0;
  iterations = 1;
  AddStateFlags(0x200 | 0x1000 | 0x800 | 0x400 | 0x20 | 0x4);
  clearMask = 0;
  program = GRPSHADERLIBRARY::GetProgram(u"Basic");
}

void GRPSTENCILPASS::Begin()
{
  SetStencilTest(true);
  SetStencilFailOp(GL_KEEP);
  SetStencilDepthFailOp(GL_KEEP);
  SetStencilPassOp(GL_REPLACE);
  SetStencilFunc(GL_ALWAYS, 1);
  SetStencilMask(0xFF);
  clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  useLights = false;
  usePassProgram = true;
  SetDepthWrite(false);
  SetDepthTest(false);
  SetColorWrite(false);
  GRPPASS::Begin();
}

void GRPSTENCILPASS::PrepareDrawable(GRPDRAWABLE* drawable)
{
  int32_t reference = (int32_t)(uint32_t)(GetID() & 0xFFFFFFFF);
  // GL_REPLACE writes this reference, so an ID whose low 32 bits are zero falls back to 1.
  GRPGL::SetStencilFunc(GL_ALWAYS, reference ? reference : 1);
}

void GRPSTENCILPASS::Finish()
{
  SetStencilTest(true);
  SetStencilFunc(GL_EQUAL, 1);
  SetStencilMask(0);
  SetStencilFailOp(GL_KEEP);
  SetStencilDepthFailOp(GL_KEEP);
  SetStencilPassOp(GL_REPLACE);
  GRPPASS::Begin();
}
