#include "ui/grpwidgetdrawlist.h"

#include <cstring> // memcpy

#include "foundation/grpmatrix.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "graphics/moprasprite.h"

namespace
{
const uint64_t FNV_OFFSET = 1469598103934665603ull;
const uint64_t FNV_PRIME = 1099511628211ull;
// Parts whose meshes upload together before the first of them is drawn: a
// software GL keeps less of a frame whose uploads are not each between two
// draws, and reads the records of a few parts while they are fresh.
const size_t UPLOADED_AHEAD = 32;
} // namespace

void GRPWIDGETDRAWLIST::Begin(const GRPMATRIX* view, const GRPMATRIX* projection, uint64_t changes)
{
  commands.clear();
  signature = FNV_OFFSET;
  recording = true;
  if (view)
    Mix(view->m, sizeof(view->m));
  if (projection)
    Mix(projection->m, sizeof(projection->m));
  Mix(&changes, sizeof(changes));
}

void GRPWIDGETDRAWLIST::Mix(const void* data, size_t size)
{
  // FNV-1a over 64-bit words, then the remaining bytes.
  const uint8_t* bytes = (const uint8_t*)data;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t))
  {
    uint64_t word;
    memcpy(&word, bytes + i, sizeof(word));
    signature = (signature ^ word) * FNV_PRIME;
  }
  for (; i < size; i++)
    signature = (signature ^ bytes[i]) * FNV_PRIME;
}

void GRPWIDGETDRAWLIST::AddBlend(bool on)
{
  commands.push_back({BLEND, nullptr, on, {0, 0, 0, 0}});
  Mix(&on, sizeof(on));
  lastBlend = on;
}

void GRPWIDGETDRAWLIST::AddPart(GRPELEMENT* element)
{
  commands.push_back({PART, element, false, {0, 0, 0, 0}});
  GRPSHADERPROGRAM* program = element->GetProgram();
  GRPNODE* node = element->GetNode();
  GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
  const void* pointers[] = {element, program, material};
  Mix(pointers, sizeof(pointers));
  Mix(element->GetColor(), sizeof(GRPCOLOR));
  if (node)
  {
    Mix(node->GetWorldMatrix()->m, sizeof(node->GetWorldMatrix()->m));
    Mix(node->GetAttributes()->GetDiffuseColor(), sizeof(GRPCOLOR));
    // The opacity and the diffuse factor (a coloured picture's opacity).
    float values[2] = {node->GetAttributes()->GetOpacity(), node->GetAttributes()->GetDiffuseFactor()};
    Mix(values, sizeof(values));
  }
  // A playing picture changes with its node's animation time.
  if (node && Plays(element))
  {
    float time = node->GetTextureAnimationTime();
    Mix(&time, sizeof(time));
  }
}

void GRPWIDGETDRAWLIST::AddClip(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  commands.push_back({CLIP, nullptr, push, {left, bottom, right, top}});
  Mix(&push, sizeof(push));
  Mix(commands.back().rect, sizeof(commands.back().rect));
}

bool GRPWIDGETDRAWLIST::Plays(GRPELEMENT* element)
{
  if (dynamic_cast<MOPRA::SPRITE*>(element))
    return true;
  GRPMATERIAL* material = element->GetNode() ? element->GetNode()->GetMaterial() : nullptr;
  if (!material)
    return false;
  KVECTOR<GRPTEXTURE*>* layers = material->GetLayerTextures();
  for (uint32_t i = 0; i < layers->size; i++)
  {
    GRPTEXTURE* texture = layers->data[i];
    if (texture && (texture->GetFrameCount() > 1 || texture->GetGLTextures()->size > 1))
      return true;
  }
  return false;
}

void GRPWIDGETDRAWLIST::SetBlend(bool on, bool intoCache)
{
  if (!intoCache)
  {
    GRPGL::SetBlendMode(on, GRPGL_BLEND_ALPHA);
    return;
  }
  // Colour as on screen; alpha keeps how much of what lies below shows.
  if (on)
    GRPGL::SetBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
  else
    GRPGL::SetBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ZERO);
}

void GRPWIDGETDRAWLIST::DrawPart(GRPELEMENT* element, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                 const GRPMATRIX* projection)
{
  // A picture's material is shared by the boxes that show it: each draws
  // with its own node's colour.
  GRPNODE* node = element->GetNode();
  if (GRPMATERIAL* material = node ? node->GetMaterial() : nullptr)
    material->GetAttributes()->SetDiffuseColor(*node->GetAttributes()->GetDiffuseColor());
  GRPSHADERPROGRAM::Use(element->GetProgram());
  element->ComputeMatrices(view, viewProjection, projection);
  element->Draw(view, viewProjection, projection);
  GRPPROFILER::frame.drawables++;
}

void GRPWIDGETDRAWLIST::Upload(size_t from, size_t end) const
{
  for (size_t i = from; i < end && i < commands.size(); i++)
    if (commands[i].kind == PART && !commands[i].element->IsUploaded())
      commands[i].element->Upload();
}

void GRPWIDGETDRAWLIST::Replay(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                               bool intoCache) const
{
  size_t uploaded = 0;
  for (size_t i = 0; i < commands.size(); i++)
  {
    if (i >= uploaded)
    {
      uploaded = i + UPLOADED_AHEAD;
      Upload(i, uploaded);
    }
    const COMMAND& command = commands[i];
    switch (command.kind)
    {
    case BLEND: SetBlend(command.on, intoCache); break;
    case PART: DrawPart(command.element, view, viewProjection, projection); break;
    case CLIP:
      GRPGL::PushScissor(command.on, command.rect[0], command.rect[1], command.rect[2], command.rect[3]);
      break;
    }
  }
}
