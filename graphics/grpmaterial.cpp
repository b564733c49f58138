/*
 * Keeps a material's texture layers and surface parameters, binds the layers for drawing and
 * applies animated values to them. Layers and textures refer to each other both ways: each record
 * in listed stores its index in the texture's users, and that entry stores the record's index, so
 * either side can be unlinked without a search. AddLayer and SetLayer register the link before
 * they store the texture, and TextureGone follows it back to empty the layers. SelectOnly clears
 * the units a program reads before Select binds what the material has.
 */
#include "graphics/grpmaterial.h"

#include <atomic>
#include <thread>

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmaterialwatch.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"

namespace
{
void* currentBinding = nullptr;

// A texture's list of materials held for the scope: each holder changes a few
// words of it, so the flag is spun on.
class USESHELD
{
public:
  // Not recursive: a thread that takes the same flag twice spins forever, so a scope holding it
  // must not call Unlist or ListedBy for that texture.
  explicit USESHELD(std::atomic_flag& flag) : flag(flag)
  {
    while (flag.test_and_set(std::memory_order_acquire))
      std::this_thread::yield();
  }
  ~USESHELD() { flag.clear(std::memory_order_release); }
  USESHELD(const USESHELD&) = delete;
  USESHELD& operator=(const USESHELD&) = delete;

private:
  std::atomic_flag& flag;
};
} // namespace

void* GRPMATERIAL::GetCurrentBinding()
{
  return currentBinding;
}

void GRPMATERIAL::SetCurrentBinding(void* object)
{
  currentBinding = object;
}

GRPMATERIAL::GRPMATERIAL() : shadingModel(u"lambert")
{
  type = GRPMATERIAL_NAMED_TYPE;
  SetSubjectType(GRPMATERIAL_SUBJECT_TYPE);
  // Observers of the loader thread come and go while the main thread's do.
  GuardObservers();
  attributes.SetMaterialDefaults();
}

GRPMATERIAL::~GRPMATERIAL()
{
  GRPMATERIALWATCH::Gone(this);
  // Otherwise GetCurrentBinding would go on returning a destroyed material.
  if (currentBinding == this)
    currentBinding = nullptr;
  // Taking the last record each time means no other record of this material has to move.
  while (!listed.empty())
    Unlist((uint32_t)listed.size() - 1);
}

bool GRPMATERIAL::HoldsTexture(const GRPTEXTURE* texture) const
{
  for (uint32_t i = 0; i < layerTextures.size; i++)
    if (layerTextures.data[i] == texture)
      return true;
  return false;
}

void GRPMATERIAL::ListedBy(GRPTEXTURE* texture)
{
  for (const LISTED& record : listed)
    if (record.texture == texture)
      return;
  // Textures once held are pruned now and then, so the records stay about
  // as many as the layers.
  if (listed.size() >= 2 * (size_t)layerTypes.size + 4)
    Prune();
  // Room is made before the texture's list is touched, so the second push_back below cannot throw
  // and leave a user entry whose record does not exist. From empty, it asks for 2 places, then 6,
  // then 14 as each fills.
  if (listed.size() == listed.capacity())
    listed.reserve(2 * listed.size() + 2);
  USESHELD held(texture->usersBusy);
  texture->users.push_back({this, (uint32_t)listed.size()});
  listed.push_back({texture, (uint32_t)texture->users.size() - 1});
}

void GRPMATERIAL::Prune()
{
  // Runs downwards because Unlist moves the last record into place i; that record has already been
  // checked and kept, so none is skipped.
  for (uint32_t i = (uint32_t)listed.size(); i-- > 0;)
    if (!listed[i].texture || !HoldsTexture(listed[i].texture))
      Unlist(i);
}

void GRPMATERIAL::Unlist(uint32_t i)
{
  if (GRPTEXTURE* texture = listed[i].texture)
  {
    USESHELD held(texture->usersBusy);
    std::vector<GRPTEXTURE::USER>& users = texture->users;
    const uint32_t place = listed[i].back;
    // The texture's last user fills the hole, and the record it belongs to, in another material,
    // is told its new place. With 5 users and place 1, user 4 moves to 1 and its record's back
    // becomes 1.
    if (place + 1 != users.size())
    {
      users[place] = users.back();
      users[place].material->listed[users[place].back].back = place;
    }
    users.pop_back();
  }
  const uint32_t last = (uint32_t)listed.size() - 1;
  if (i != last)
  {
    listed[i] = listed[last];
    if (GRPTEXTURE* moved = listed[i].texture)
    {
      // The flag of the first texture was released at the end of its block, so two flags are never
      // held at once.
      USESHELD held(moved->usersBusy);
      moved->users[listed[i].back].back = i;
    }
  }
  listed.pop_back();
}

void GRPMATERIAL::TextureGone(GRPTEXTURE* texture)
{
  USESHELD held(texture->usersBusy);
  for (const GRPTEXTURE::USER& user : texture->users)
  {
    GRPMATERIAL* material = user.material;
    // The record is nulled, not removed, so the indices other textures hold into this material's
    // records stay valid; Prune or the destructor drops it later.
    material->listed[user.back].texture = nullptr;
    for (uint32_t i = 0; i < material->layerTextures.size; i++)
      if (material->layerTextures.data[i] == texture)
        material->layerTextures.data[i] = nullptr;
  }
  texture->users.clear();
}

void GRPMATERIAL::Renamed()
{
  GRPMATERIALLIBRARY::Renamed(this);
}

bool GRPMATERIAL::AddLayer(unsigned type, GRPTEXTURE* texture)
{
  if (drawSorted && !layerTypes.size)
    GRPPASSDRAWLIST::StateChanged();
  // Listed by the texture first: refused memory (std::bad_alloc) leaves
  // the layers as they were (a record left is pruned later).
  if (texture)
    ListedBy(texture);
  return layerTypes.AddWith(type, layerTextures, texture);
}

bool GRPMATERIAL::AddTexture(GRPTEXTURE* texture)
{
  // The type follows the count: with two layers present, the new texture gets type 2, the normal
  // layer's unit.
  return AddLayer(layerTypes.size, texture);
}

bool GRPMATERIAL::AddTextureFromFile(const char16_t* file)
{
  GRPTEXTURE* texture = GRPMATERIALLIBRARY::GetInstance()->LoadTexture(file, file);
  return texture ? AddTexture(texture) : false;
}

void GRPMATERIAL::SetLayer(unsigned type, GRPTEXTURE* texture)
{
  int index = layerTypes.Find(type);
  if (index >= 0)
  {
    // The replaced texture keeps its record until a later Prune finds that no layer holds it.
    if (texture)
      ListedBy(texture);
    layerTextures.data[index] = texture;
    return;
  }
  if (!AddLayer(type, texture))
    AddLayer(type, texture);
}

GRPTEXTURE* GRPMATERIAL::GetLayer(unsigned type) const
{
  int index = layerTypes.Find(type);
  return index >= 0 ? layerTextures.data[index] : nullptr;
}

bool GRPMATERIAL::Select()
{
  currentBinding = this;
  // Empty layers are skipped, so their units keep whatever was bound before; SelectOnly is the
  // call that clears them.
  for (uint32_t i = 0; i < layerTypes.size && i < layerTextures.size; i++)
    if (layerTextures.data[i])
      layerTextures.data[i]->Bind(layerTypes.data[i]);
  return true;
}

void GRPMATERIAL::SelectOnly(GRPMATERIAL* material, GRPSHADERPROGRAM* program)
{
  const uint32_t units = program ? program->GetMaterialUnits() : 0u;
  const uint32_t cubes = program ? program->GetCubeUnits() : 0u;
  GRPTEXTURE* environment = material ? material->GetEnvironmentCube() : nullptr;
  // Stops once no higher bit is set: for units 9 (binary 1001) it visits 0 to 3 and skips 1 and 2.
  // Without a program the mask is 0 and nothing is cleared.
  for (uint32_t unit = 0; (units >> unit) != 0; unit++)
  {
    if (!((units >> unit) & 1u))
      continue;
    GRPTEXTURE* layer = material ? material->GetLayer(unit) : nullptr;
    // A sampler of the kind the layer is not reads nothing left bound.
    if (!layer || layer->IsCube())
      GRPGL::UnbindTexture(unit, GL_TEXTURE_2D);
    if (!layer || !layer->IsCube())
      GRPGL::UnbindTexture(unit, GL_TEXTURE_CUBE_MAP);
    // A cube sampler the material leaves empty reflects its environment.
    if (!layer && environment && ((cubes >> unit) & 1u))
      environment->Bind(unit);
  }
  // A null material leaves the current binding as it was.
  if (material)
    material->Select();
}

GRPTEXTURE* GRPMATERIAL::GetEnvironmentCube() const
{
  GRPTEXTURE* layer = GetLayer(GRPMATERIAL_LAYER_ENVIRONMENT);
  return layer && layer->IsCube() ? layer : nullptr;
}

bool GRPMATERIAL::SetLayerFrame(float time, bool loop)
{
  for (uint32_t i = 0; i < layerTextures.size; i++)
  {
    GRPTEXTURE* texture = layerTextures.data[i];
    if (!texture)
      continue;
    texture->SetLoop(loop);
    texture->SetFrame(time);
  }
  return true;
}

bool GRPMATERIAL::IsAnimationFinished()
{
  // Returns at the first texture that reports an end; those after it are not asked in this call.
  for (uint32_t i = 0; i < layerTextures.size; i++)
    if (layerTextures.data[i] && layerTextures.data[i]->ConsumeFinished())
      return true;
  return false;
}

bool GRPMATERIAL::SetColorComponent(GRPCOLOR* color, unsigned component, float value)
{
  // Two numberings reach the same colour, 2 to 4 and 15 to 17, while alpha has only 18. Another
  // component changes no colour but still marks the attributes changed and returns true.
  switch (component)
  {
  case 2:
  case 15: color->SetRed(value); break;
  case 3:
  case 16: color->SetGreen(value); break;
  case 4:
  case 17: color->SetBlue(value); break;
  case 18: color->SetAlpha(value); break;
  default: break;
  }
  attributes.SetChanged();
  return true;
}

bool GRPMATERIAL::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                   double value, double base)
{
  float v = (float)value;
  // Only the four colour channels look at component; the others set one number. An unknown channel
  // returns false before the attributes are marked changed.
  switch (channel)
  {
  case GRPANIMATABLE_CHANNEL_DIFFUSECOLOR: return SetColorComponent(attributes.GetDiffuseColor(), component, v);
  case GRPANIMATABLE_CHANNEL_SPECULARCOLOR: return SetColorComponent(attributes.GetSpecularColor(), component, v);
  case GRPANIMATABLE_CHANNEL_EMISSIVECOLOR: return SetColorComponent(attributes.GetEmissiveColor(), component, v);
  case GRPANIMATABLE_CHANNEL_AMBIENTCOLOR: return SetColorComponent(attributes.GetAmbientColor(), component, v);
  case GRPANIMATABLE_CHANNEL_DIFFUSEFACTOR: attributes.SetDiffuseFactor(v); break;
  case GRPANIMATABLE_CHANNEL_SHININESS: attributes.SetShininess(v); break;
  case GRPANIMATABLE_CHANNEL_SPECULARFACTOR: attributes.SetSpecularFactor(v); break;
  case GRPANIMATABLE_CHANNEL_OPACITY: attributes.SetOpacity(v); break;
  case GRPANIMATABLE_CHANNEL_SHININESSEXPONENT: attributes.SetShininessExponent(v); break;
  default: return false;
  }
  attributes.SetChanged();
  return true;
}
