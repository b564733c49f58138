#include "graphics/grpblendingpass.h"

#include <GL/glew.h>

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"

GRPBLENDINGPASS::GRPBLENDINGPASS() : GRPPASS(u"blending")
{
  stateMask = GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_BLENDING;
  SetDepthTest(true);
  SetDepthWrite(false);
  SetDepthFunc(GL_LESS);
  SetBlending(true, GRPGL_BLEND_ALPHA);
  usePassProgram = false;
  priority = 200;
  clearMask = 0;
}

uint32_t GRPBLENDINGPASS::CollectTransparent()
{
  if (drawListBorrowed || !scene || !scene->GetMainPass())
    return 0;
  GRPPASS* mainPass = scene->GetMainPass();
  KVECTOR<GRPDRAWABLE*> drawables;
  mainPass->GetDrawables(drawables);
  KVECTOR<bool> moved;
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    bool transparent = element && element->IsTransparent();
    moved.Add(transparent);
    if (transparent)
      Add(element);
  }
  for (uint32_t i = drawables.size; i-- > 0;)
    if (moved.data[i])
      mainPass->Remove(drawables.data[i]);
  return drawList ? drawList->count : 0;
}

bool GRPBLENDINGPASS::Init()
{
  CollectTransparent();
  // A program change re-sorts the list (event 9): walk a copy.
  KVECTOR<GRPDRAWABLE*> drawables;
  GetDrawables(drawables);
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  GRPSHADERPROGRAM* texture = GRPSHADERLIBRARY::GetProgram(u"Texture");
  // Atlas text keeps its program: it gives the glyphs' coverage as alpha.
  GRPSHADERPROGRAM* text = GRPSHADERLIBRARY::GetProgram(u"text");
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPDRAWABLE* drawable = drawables.data[i];
    if (!drawable || (text && drawable->GetProgram() == text))
      continue;
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
    GRPNODE* node = element ? element->GetNode() : nullptr;
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    drawable->SetProgram(material && material->GetLayerTypes()->size ? texture : diffuse);
  }
  return true;
}

void GRPBLENDINGPASS::Begin()
{
  SetBlending(true, state.blendMode);
  SetDepthWrite(false);
  GRPPASS::Begin();
}

void GRPBLENDINGPASS::End()
{
  SetBlending(false, state.blendMode);
  SetDepthWrite(true);
  ApplyState();
}
