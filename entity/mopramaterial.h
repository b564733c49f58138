#ifndef MOPRA_ENTITY_MOPRAMATERIAL_H
#define MOPRA_ENTITY_MOPRAMATERIAL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "entity/mopracolor.h"

namespace MOPRA
{
class TEXTURE;
struct MATERIALUNIFORMS;

// Texture slots of a material and the sampler each feeds.
const int32_t MATERIAL_SLOT_ALBEDO = 0;           // "albedo" and "diffuse"
const int32_t MATERIAL_SLOT_NORMAL = 1;
const int32_t MATERIAL_SLOT_METALLIC = 2;
const int32_t MATERIAL_SLOT_ROUGHNESS = 3;
const int32_t MATERIAL_SLOT_DISPLACEMENT = 4;
const int32_t MATERIAL_SLOT_EMISSIVE = 5;
const int32_t MATERIAL_SLOT_OPACITY = 6;
const int32_t MATERIAL_SLOT_AMBIENTOCCLUSION = 7; // "ao"
const int32_t MATERIAL_SLOT_LIGHTMAP = 8;
const int32_t MATERIAL_SLOT_ENVIRONMENT = 9;
const int32_t MATERIAL_SLOT_IRRADIANCE = 10;
const int32_t MATERIAL_SLOT_PREFILTER = 11;
const int32_t MATERIAL_SLOT_BRDF = 12;
const int32_t MATERIAL_SLOT_SPECULAR = 14;
const int32_t MATERIAL_SLOT_SELECTION = 21;
// The texture unit of a slot is index x this + slot.
const int32_t MATERIAL_UNITS_PER_INDEX = 22;

// A named set of textures in numbered slots, with the colour, emissive
// factor and shininess the shader reads. It does not own its textures (the texture cache
// does).
class MATERIAL
{
public:
  // What a material is made from: its name and (slot, texture name) pairs.
  struct DESCRIPTION
  {
    struct ENTRY
    {
      int32_t slot;
      std::string texture;
    };
    std::string name;
    std::vector<ENTRY> entries;
  };

  // The Phong exponent of a material made in code.
  static constexpr float DEFAULT_SHININESS = 32.0f;

  MATERIAL() = default;
  MATERIAL(const MATERIAL&) = delete;
  MATERIAL& operator=(const MATERIAL&) = delete;
  ~MATERIAL() = default;

  // Makes the material current for the current program as material index:
  // colour, emissive factor, shininess, each texture on unit index x 22 + slot, blending
  // for RGBA pictures and the current frame's texture matrix.
  void Bind(int32_t index);
  // The material (or none, for null) bound as index, and every sampler of
  // the index it leaves empty cleared, so that none reads a texture an
  // earlier draw left on its unit.
  static void BindOnly(MATERIAL* material, int32_t index);
  // Every texture to that frame (truncated).
  void SetFrame(float frame);
  float GetFrame() const { return frame; }
  void SetTexture(int32_t slot, TEXTURE* texture);
  // The texture cache's texture of that name, renamed to it, into the slot.
  void SetTextureByName(int32_t slot, const std::string& textureName);
  // Into the slot numbered by the count of textures held now.
  void AddTexture(TEXTURE* texture);
  void AddTextureByName(const std::string& textureName);

  std::string name;
  std::map<int32_t, TEXTURE*> textures;
  float factors[7] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  float value = 0.05f;
  // colors[1] is sent as the colour.
  COLOR colors[5];
  // emissiveFactors[0] is sent as the emissive factor.
  float emissiveFactors[3] = {1.0f, 1.0f, 1.0f};
  // The specular highlight's exponent.
  float shininess = DEFAULT_SHININESS;
  int32_t number = 0;
  std::string secondName;

private:
  void BindTexture(int32_t index, int32_t slot, TEXTURE* texture);
  // Every sampler of the index the material leaves empty is cleared, and on
  // each unit a texture fills the target of the other kind.
  static void ClearEmptySamplers(const MATERIALUNIFORMS& uniforms, int32_t index, const MATERIAL* material);

  float frame = 0.0f;
};
} // namespace MOPRA

#endif
