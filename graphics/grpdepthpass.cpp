#include "graphics/grpdepthpass.h"

#include <GL/glew.h>

#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"

GRPDEPTHPASS::GRPDEPTHPASS() : GRPPASS(u"depth")
{
  shareMainDrawList = true;
  // Depth laid before it (a mirror's surfaces) stays: the main pass would
  // find it without this pass.
  clearMask = 0;
  AddStateFlags(GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE);
  program = GRPSHADERLIBRARY::GetProgram(u"Basic");
}

// The main pass draws where its surfaces are at or in front of the depth
// found, and writes its own: with this pass's depth intact it draws only
// the nearest surfaces; after a pass that cleared the depth between, or with
// this pass after it or switched off, it draws as it would without a
// pre-pass.
void GRPDEPTHPASS::SetMainPassState(GRPPASS* pass)
{
  pass->SetDepthFunc(GL_LEQUAL);
  pass->SetDepthWrite(true);
  pass->SetColorWrite(true);
}

bool GRPDEPTHPASS::Init()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (!mainPass)
    return false;
  mainPass->AddStateFlags(GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_DEPTHWRITE);
  SetMainPassState(mainPass);
  return true;
}

bool GRPDEPTHPASS::Render()
{
  GRPPASS* served = scene ? scene->GetMainPass() : nullptr;
  if (served && served != this)
  {
    SetCamera(served->GetOwnCamera());
    SetViewport(served->GetOwnViewport());
  }
  return GRPPASS::Render();
}

// Depth only: the pre-pass never paints.
void GRPDEPTHPASS::Begin()
{
  SetDepthFunc(GL_LESS);
  SetDepthWrite(true);
  SetColorWrite(false);
  usePassProgram = true;
  GRPPASS::Begin();
}

void GRPDEPTHPASS::End()
{
  SetMainPassState(this);
  usePassProgram = false;
  ApplyState();
}
