#include "graphics/grpdepthpass.h"

#include <GL/glew.h>

#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"

GRPDEPTHPASS::GRPDEPTHPASS() : GRPPASS(u"depth")
{
  shareMainDrawList = true;
  clearMask = GL_DEPTH_BUFFER_BIT;
  AddStateFlags(GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE);
  program = GRPSHADERLIBRARY::GetProgram(u"Basic");
}

bool GRPDEPTHPASS::Init()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (!mainPass)
    return false;
  mainPass->AddStateFlags(GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_DEPTHWRITE);
  mainPass->SetDepthFunc(GL_EQUAL);
  mainPass->SetColorWrite(true);
  mainPass->SetDepthWrite(false);
  return true;
}

void GRPDEPTHPASS::Begin()
{
  SetDepthFunc(GL_LESS);
  SetDepthWrite(true);
  SetColorWrite(true);
  usePassProgram = true;
  GRPPASS::Begin();
}

void GRPDEPTHPASS::End()
{
  SetDepthFunc(GL_EQUAL);
  SetDepthWrite(false);
  SetColorWrite(true);
  usePassProgram = false;
  ApplyState();
}
