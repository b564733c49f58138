/*
 * Sends a material's values and textures to the program in use and keeps its textures on the
 * wanted animation frame. Bind fills the uniforms and texture units of one material index;
 * BindOnly also empties the units that the program samples but the material does not fill. Both do
 * nothing without a current program or with an index out of range, so the program has to be in use
 * first.
 */
#include "entity/mopramaterial.h"

#include <cstdint>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "images/mopraimage.h"

namespace MOPRA
{
namespace
{
// Truncated toward zero; NaN reads 0 and values past the 32-bit range are
// clamped (the cast itself would be undefined).
int32_t Truncate(float value)
{
  if (!(value == value))
    return 0;
  // As a float this constant is 2147483648, one past the largest int32_t, so everything below it
  // fits the cast.
  if (value >= 2147483647.0f)
    return INT32_MAX;
  if (value <= -2147483648.0f)
    return INT32_MIN;
  return (int32_t)value;
}

void Send(const MATERIALUNIFORMS& uniforms, const COLOR& color, float emissiveFactor, float shininess)
{
  PROGRAM::SetVector4At(uniforms.locations[MATERIALUNIFORMS::COLOR], color.GetRed(), color.GetGreen(),
                        color.GetBlue(), color.GetAlpha());
  PROGRAM::SetFloatAt(uniforms.locations[MATERIALUNIFORMS::EMISSIVEFACTOR], emissiveFactor);
  PROGRAM::SetFloatAt(uniforms.locations[MATERIALUNIFORMS::SHININESS], shininess);
}
} // namespace

void MATERIAL::Bind(int32_t index)
{
  PROGRAM* program = PROGRAM::GetCurrent();
  if (!program || index < 0 || index >= PROGRAM::MATERIAL_ELEMENTS)
    return;
  // Index 0 is both the single material and element 0 of the array.
  if (index == 0)
    Send(program->GetMaterial(), colors[1], emissiveFactors[0], shininess);
  Send(program->GetMaterialElement(index), colors[1], emissiveFactors[0], shininess);
  for (auto& entry : textures)
    if (entry.second)
      BindTexture(index, entry.first, entry.second);
}

void MATERIAL::BindOnly(MATERIAL* material, int32_t index)
{
  PROGRAM* program = PROGRAM::GetCurrent();
  if (!program || index < 0 || index >= PROGRAM::MATERIAL_ELEMENTS)
    return;
  if (material)
    material->Bind(index);
  ClearEmptySamplers(program->GetMaterialElement(index), index, material);
  // Index 0 is reached through two sets of sampler locations, and a program may have either, so
  // both are checked.
  if (index == 0)
    ClearEmptySamplers(program->GetMaterial(), 0, material);
}

void MATERIAL::ClearEmptySamplers(const MATERIALUNIFORMS& uniforms, int32_t index, const MATERIAL* material)
{
  for (int slot = 0; slot < MATERIALUNIFORMS::SLOT_COUNT; slot++)
  {
    // A slot without a sampler, or one the program does not have, is passed over and its unit
    // stays as it was.
    const int unit = MATERIALUNIFORMS::GetSamplerUnit(slot);
    if (unit < 0 || uniforms.locations[slot] == -1)
      continue;
    const TEXTURE* texture = nullptr;
    if (material)
    {
      auto found = material->textures.find(unit);
      texture = found != material->textures.end() ? found->second : nullptr;
    }
    // A sampler reads nothing left bound of the kind the texture is not.
    const uint32_t bound = (uint32_t)(index * MATERIAL_UNITS_PER_INDEX + unit);
    // A 2D texture has the cube target of its unit emptied, a cube map the 2D target, and a
    // missing texture both.
    const bool cube = texture && texture->kind == TEXTURE_KIND_CUBEMAP;
    if (!texture || cube)
      GRPGL::UnbindTexture(bound, GL_TEXTURE_2D);
    if (!texture || !cube)
      GRPGL::UnbindTexture(bound, GL_TEXTURE_CUBE_MAP);
  }
}

void MATERIAL::BindTexture(int32_t index, int32_t slot, TEXTURE* texture)
{
  // Each index has 22 units of its own: index 2, slot 5 lands on unit 2 x 22 + 5 = 49.
  texture->Bind((uint32_t)(index * MATERIAL_UNITS_PER_INDEX + slot));
  const IMAGE* image = texture->image;
  if (!image)
    return;
  // Switched on for pictures with alpha and left on.
  if (image->channels >= 4)
  {
    GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
    GRPGL::SetAlphaToCoverage(true);
  }
  if (!image->matrices.size)
    return;
  // The frame loses its fraction and wraps round the cells: 10.7 with 8 cells becomes 10, then
  // cell 2.
  uint32_t cell = (uint32_t)(int32_t)texture->frameValue % image->matrices.size;
  const float* matrix = image->matrices.data[cell].m;
  PROGRAM* program = PROGRAM::GetCurrent();
  // Both locations belong to the index, not the slot, so with several such textures the one in the
  // highest slot sets the matrix. Bind has already checked that a program is current.
  PROGRAM::SetMatrixAt(program->GetLocation(PROGRAM::LOCATION_TEXTUREMATRIX), matrix);
  PROGRAM::SetMatrixAt(program->GetMaterialElement(index).locations[MATERIALUNIFORMS::MATRIX], matrix);
}

void MATERIAL::SetFrame(float value)
{
  // The material keeps the fraction while its textures get whole frames, 3.9 as 3. A texture
  // shared with another material changes frame there too.
  frame = value;
  for (auto& entry : textures)
    if (entry.second)
      entry.second->SetFrame(Truncate(value));
}

void MATERIAL::SetTexture(int32_t slot, TEXTURE* texture)
{
  // The texture held before is dropped but not deleted. Null is allowed and counts as an empty
  // slot when binding.
  textures[slot] = texture;
}

void MATERIAL::SetTextureByName(int32_t slot, const std::string& textureName)
{
  TEXTURE* texture = TEXTURECACHE::GetInstance()->GetTexture(textureName);
  texture->name = textureName;
  textures[slot] = texture;
}

void MATERIAL::AddTexture(TEXTURE* texture)
{
  // Meant for slots filled from 0 without gaps: with 0, 1 and 2 held, the next texture goes into
  // 3.
  SetTexture((int32_t)textures.size(), texture);
}

void MATERIAL::AddTextureByName(const std::string& textureName)
{
  SetTextureByName((int32_t)textures.size(), textureName);
}
} // namespace MOPRA
