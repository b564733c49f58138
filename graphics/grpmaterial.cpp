#include "graphics/grpmaterial.h"

#include <atomic>
#include <new> // std::bad_alloc
#include <thread>

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"

namespace
{
void* currentBinding = nullptr;

// A texture's list of layers held for the scope: each holder changes a few
// words of it, so the flag is spun on.
class USESHELD
{
public:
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
  // Nodes of the loader thread start watching while the main thread's do.
  GuardObservers();
  attributes.SetMaterialDefaults();
}

GRPMATERIAL::~GRPMATERIAL()
{
  if (currentBinding == this)
    currentBinding = nullptr;
  for (uint32_t i = 0; i < layerTextures.size; i++)
    if (layerTextures.data[i])
      DropUse(layerTextures.data[i], layerUses.data[i]);
}

uint32_t GRPMATERIAL::ListUse(GRPTEXTURE* texture, uint32_t layer)
{
  USESHELD held(texture->layerUsesBusy);
  texture->layerUses.push_back({this, layer});
  return (uint32_t)texture->layerUses.size() - 1;
}

void GRPMATERIAL::DropUse(GRPTEXTURE* texture, uint32_t place)
{
  USESHELD held(texture->layerUsesBusy);
  std::vector<GRPTEXTURE::LAYERUSE>& uses = texture->layerUses;
  const uint32_t last = (uint32_t)uses.size() - 1;
  if (place != last)
  {
    uses[place] = uses[last];
    uses[place].material->layerUses.data[uses[place].layer] = place;
  }
  uses.pop_back();
}

void GRPMATERIAL::TextureGone(GRPTEXTURE* texture)
{
  USESHELD held(texture->layerUsesBusy);
  for (const GRPTEXTURE::LAYERUSE& use : texture->layerUses)
    use.material->layerTextures.data[use.layer] = nullptr;
  texture->layerUses.clear();
}

void GRPMATERIAL::Renamed()
{
  GRPMATERIALLIBRARY::Renamed(this);
}

bool GRPMATERIAL::AddLayer(unsigned type, GRPTEXTURE* texture)
{
  if (drawSorted && !layerTypes.size)
    GRPPASSDRAWLIST::StateChanged();
  const uint32_t layer = layerTypes.size;
  // Listed by the texture first: refused memory (std::bad_alloc) takes
  // that back and leaves the layers as they were.
  const uint32_t place = texture ? ListUse(texture, layer) : 0u;
  try
  {
    layerUses.Add(place);
    try
    {
      layerTypes.AddWith(type, layerTextures, texture);
    }
    catch (const std::bad_alloc&)
    {
      layerUses.DeleteIndex(layer);
      throw;
    }
  }
  catch (const std::bad_alloc&)
  {
    if (texture)
      DropUse(texture, place);
    throw;
  }
  return true;
}

bool GRPMATERIAL::AddTexture(GRPTEXTURE* texture)
{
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
    GRPTEXTURE* former = layerTextures.data[index];
    if (former == texture)
      return;
    const uint32_t formerPlace = layerUses.data[index];
    const uint32_t place = texture ? ListUse(texture, (uint32_t)index) : 0u;
    layerTextures.data[index] = texture;
    layerUses.data[index] = place;
    if (former)
      DropUse(former, formerPlace);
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
  for (uint32_t i = 0; i < layerTextures.size; i++)
    if (layerTextures.data[i] && layerTextures.data[i]->ConsumeFinished())
      return true;
  return false;
}

bool GRPMATERIAL::SetColorComponent(GRPCOLOR* color, unsigned component, float value)
{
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
