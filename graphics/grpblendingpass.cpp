/*
 * Moves transparent elements from the scene's main pass into its own list and draws them with
 * alpha blending. Init takes the first batch, and Render takes whatever the main pass has gained
 * since, then swaps in a blending program for each. The programs replaced are remembered, so that
 * GiveBack can undo both the move and the swap.
 */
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

GRPBLENDINGPASS::~GRPBLENDINGPASS()
{
  // Without this the elements taken would be left in no pass. The scene pointer must still be
  // valid or null here.
  GiveBack();
}

void GRPBLENDINGPASS::SetEnabled(bool value)
{
  GRPPASS::SetEnabled(value);
  if (!value)
    GiveBack();
}

void GRPBLENDINGPASS::GiveBack()
{
  // Forgotten even when nothing can be given back, so the next take looks at the whole main pass
  // again.
  mainPassNews.Reset();
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (drawListBorrowed || !mainPass || mainPass == this)
    return;
  // A program change moves the drawable within every list: a copy.
  KVECTOR<GRPDRAWABLE*> drawables;
  GetDrawables(drawables);
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPDRAWABLE* drawable = drawables.data[i];
    auto own = ownPrograms.find(drawable);
    // Looked up before the drawable leaves, because Dropped erases its entry.
    GRPSHADERPROGRAM* program = own != ownPrograms.end() ? own->second : drawable->GetProgram();
    Remove(drawable);
    drawable->SetProgram(program);
    mainPass->Add(drawable);
  }
}

uint32_t GRPBLENDINGPASS::CollectTransparent()
{
  KVECTOR<GRPDRAWABLE*> taken;
  TakeTransparent(taken);
  return drawListBorrowed || !drawList ? 0 : drawList->count;
}

void GRPBLENDINGPASS::TakeTransparent(KVECTOR<GRPDRAWABLE*>& taken)
{
  // Emptied first, so that an early return leaves the caller nothing to walk.
  taken.size = 0;
  if (drawListBorrowed || !scene || !scene->GetMainPass())
    return;
  GRPPASS* mainPass = scene->GetMainPass();
  KVECTOR<GRPDRAWABLE*> drawables;
  mainPassNews.TakeNews(mainPass, drawables);
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    // Drawables that are not elements stay in the main pass.
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    if (element && element->IsTransparent())
      taken.Add(element);
  }
  // All are added here before any leaves the main pass, so an Add that throws leaves them still
  // listed there.
  for (uint32_t i = 0; i < taken.size; i++)
    Add(taken.data[i]);
  for (uint32_t i = taken.size; i-- > 0;)
    mainPass->Remove(taken.data[i]);
}

bool GRPBLENDINGPASS::Init()
{
  CollectTransparent();
  // A program change re-sorts the list (event 9): walk a copy.
  KVECTOR<GRPDRAWABLE*> drawables;
  GetDrawables(drawables);
  GiveBlendingPrograms(drawables);
  return true;
}

bool GRPBLENDINGPASS::Render()
{
  // What was added to the main pass since the last frame.
  if (IsEnabled() && IsInitialised())
  {
    KVECTOR<GRPDRAWABLE*> taken;
    TakeTransparent(taken);
    GiveBlendingPrograms(taken);
  }
  return GRPPASS::Render();
}

void GRPBLENDINGPASS::GiveBlendingPrograms(const KVECTOR<GRPDRAWABLE*>& drawables)
{
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  GRPSHADERPROGRAM* texture = GRPSHADERLIBRARY::GetProgram(u"Texture");
  // Atlas text keeps its program: it gives the glyphs' coverage as alpha.
  GRPSHADERPROGRAM* text = GRPSHADERLIBRARY::GetProgram(u"text");
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPDRAWABLE* drawable = drawables.data[i];
    // The null check on text matters: without it, a missing text program would match drawables
    // that have no program.
    if (!drawable || (text && drawable->GetProgram() == text))
      continue;
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
    GRPNODE* node = element ? element->GetNode() : nullptr;
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    // emplace does not overwrite an entry, so a second Init keeps the first program instead of
    // recording the blending one as the drawable's own.
    ownPrograms.emplace(drawable, drawable->GetProgram());
    // A material with at least one layer type gets the texture program; no node, no material or no
    // layers gives the diffuse one.
    drawable->SetProgram(material && material->GetLayerTypes()->size ? texture : diffuse);
  }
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
  // Depth writing comes back on for later passes; with the mask off, GL would not clear the depth
  // buffer either.
  SetDepthWrite(true);
  ApplyState();
}
