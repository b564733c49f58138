#include "entity/moprafbxmaterials.h"

#include <algorithm> // std::replace
#include <memory>    // unique_ptr

#include "entity/mopraentity.h"
#include "entity/moprafbxblock.h"
#include "entity/mopramaterial.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"

namespace MOPRA
{
namespace FBX
{
namespace
{
struct PROPERTYSLOT
{
  const char* property;
  int32_t slot;
};

// Property names (after their last '|') and the material slots they feed.
const PROPERTYSLOT PROPERTY_SLOTS[] = {
  {"DiffuseColor", 0},      {"base_color_map", 0},   {"Bump", 1},             {"bump_map", 1},
  {"norm_map", 1},          {"NormalMap", 1},        {"metalness_map", 2},    {"roughness_map", 3},
  {"Roughness_Map", 3},     {"displacement_map", 4}, {"Emissive", 5},         {"EmissiveColor", 5},
  {"emission_map", 5},      {"emit_color_map", 5},   {"transparency_map", 6}, {"opacity_map", 6},
  {"diff_rough_map", 7},    {"scattering_map", 7},   {"ao_map", 7},           {"ShininessExponent", 13},
  {"SpecularColor", 15},    {"SpecularFactor", 16},  {"reflectivity_map", 18}, {"normalCamera", 22},
};

const char SOLID_COLOR[] = "3dsMax|params|solidcolor";

// The record of the block's id, made (and `made` set) when there is none.
template <typename RECORD>
RECORD* RecordOf(std::map<int64_t, std::unique_ptr<RECORD>>& map, BLOCK* block, bool& made)
{
  std::unique_ptr<RECORD>& entry = map[block->GetId()];
  made = !entry;
  if (made)
  {
    entry = std::make_unique<RECORD>();
    entry->id = block->GetId();
    block->ParseChildren();
  }
  return entry.get();
}

// A line of Base64 content after "Content:": one beginning with a comma or
// blanks has an empty keyword and the chunk as value 0; a tab-indented
// quoted line has the chunk as its keyword (Base64 has no ':').
bool ContentChunk(const BLOCK& child, std::string& chunk)
{
  const std::string& keyword = child.GetKeyword();
  if (keyword.empty())
    chunk = child.GetValue(0);
  else if (keyword.back() != ':')
    chunk = keyword;
  else
    return false;
  return true;
}

// The Phong exponent of a Material block: ShininessExponent, else
// Shininess, else -1. Every line is checked with holds; one it refuses is
// left out.
float ReadShininess(BLOCK& block, const MATERIALS::HOLDS& holds)
{
  const char* const names[] = {"ShininessExponent", "Shininess"};
  BLOCK* last[2] = {nullptr, nullptr};
  block.ParseChildren();
  for (auto& child : block.GetChildren())
  {
    if (child->GetKeyword() != "Properties70:")
      continue;
    child->ParseChildren();
    for (auto& property : child->GetChildren())
      if (!holds || holds(&block, property.get()))
        for (int k = 0; k < 2; k++)
          if (property->GetValue(0) == names[k])
            last[k] = property.get();
  }
  for (BLOCK* property : last)
    if (property && property->GetNumber(0) >= 0.0)
      return (float)property->GetNumber(0);
  return -1.0f;
}

bool IsModelKind(int32_t kind)
{
  return kind == 1 || kind == 2 || kind == 10 || kind == 25;
}
} // namespace

int32_t MATERIALS::SlotOf(const std::string& property)
{
  size_t bar = property.rfind('|');
  std::string key = bar == std::string::npos ? property : property.substr(bar + 1);
  for (const PROPERTYSLOT& row : PROPERTY_SLOTS)
    if (key == row.property)
      return row.slot;
  return -1;
}

//--- records

VIDEO* MATERIALS::GetVideo(BLOCK* block)
{
  bool made = false;
  VIDEO* video = RecordOf(videos, block, made);
  if (!made)
    return video;
  bool inContent = false;
  for (auto& child : block->GetChildren())
  {
    std::string chunk;
    if (child->GetKeyword() == "RelativeFilename:")
    {
      video->relativeFileName = child->GetValue(0);
      std::replace(video->relativeFileName.begin(), video->relativeFileName.end(), '\\', '/');
    }
    else if (child->GetKeyword() == "Content:")
    {
      inContent = true;
      // Content written on its own line is kept too.
      if (!child->GetValue(0).empty())
        video->content.push_back(child->GetValue(0));
    }
    else if (inContent && ContentChunk(*child, chunk) && !chunk.empty())
      video->content.push_back(chunk);
  }
  return video;
}

TEXTURE* MATERIALS::GetTextureRecord(BLOCK* block)
{
  bool made = false;
  TEXTURE* texture = RecordOf(textures, block, made);
  if (!made)
    return texture;
  BLOCK* property = block->FindProperty(SOLID_COLOR);
  if (property && (!holds || holds(block, property)))
    texture->solidColorName = "rgba(" + property->GetValue(4) + "," + property->GetValue(5) + "," +
                              property->GetValue(6) + "," + property->GetValue(7) + ")";
  return texture;
}

MATERIAL* MATERIALS::GetMaterialRecord(BLOCK* block)
{
  bool made = false;
  MATERIAL* material = RecordOf(materials, block, made);
  if (made)
  {
    material->name = block->GetValue(1);
    material->shininess = ReadShininess(*block, holds);
  }
  return material;
}

//--- connections

bool MATERIALS::ConnectVideoToTexture(BLOCK* video, BLOCK* texture)
{
  // A video hung on anything but a texture shows nothing.
  if (texture->GetKind() != 12)
    return false;
  GetTextureRecord(texture)->video = GetVideo(video);
  return true;
}

bool MATERIALS::ConnectTextureToMaterial(BLOCK* texture, BLOCK* material, const std::string& property)
{
  GetMaterialRecord(material)->textures[property][0] = GetTextureRecord(texture);
  return true;
}

bool MATERIALS::ConnectMaterialToModel(BLOCK* material, BLOCK* model)
{
  if (!IsModelKind(model->GetKind()))
    return false;
  modelMaterials[model->GetId()].push_back(GetMaterialRecord(material));
  return true;
}

//--- build

void MATERIALS::LoadTextures()
{
  TEXTURECACHE* cache = TEXTURECACHE::GetInstance();
  for (auto& entry : textures)
  {
    VIDEO* video = entry.second->video;
    // Without a name the picture could not be found again.
    if (!video || video->relativeFileName.empty())
      continue;
    if (!video->content.empty())
    {
      cache->GetEmbeddedTexture(video->relativeFileName, video->content);
      video->content.clear();
    }
    else
      cache->GetTexture(video->relativeFileName);
  }
}

void MATERIALS::BuildMaterials(const std::string& file)
{
  TEXTURECACHE* cache = TEXTURECACHE::GetInstance();
  for (auto& entry : materials)
  {
    // Exporters give every file the same default names: a file's material
    // is its own, not the cache's material of that name, and a later load
    // of the file takes it again.
    MOPRA::MATERIAL* material = cache->GetFileMaterial(file + "::" + std::to_string((uint64_t)entry.first));
    material->name = entry.second->name;
    entry.second->made = material;
    if (entry.second->shininess >= 0.0f)
      material->shininess = entry.second->shininess;
    for (auto& property : entry.second->textures)
    {
      auto first = property.second.find(0);
      if (first == property.second.end() || !first->second)
        continue;
      const TEXTURE* texture = first->second;
      std::string name = texture->video ? texture->video->relativeFileName.c_str() : "";
      if (name.empty())
        name = texture->solidColorName;
      int32_t slot = SlotOf(property.first);
      if (name.empty() || slot < 0)
        continue;
      material->SetTextureByName(slot, name);
    }
  }
}

void MATERIALS::AssignMaterials(ENTITY* part, int64_t modelId) const
{
  auto found = modelMaterials.find(modelId);
  if (found == modelMaterials.end() || found->second.empty())
    return;
  part->SetMaterial(found->second.front()->made);
  for (const MATERIAL* record : found->second)
    part->GetMaterials()->Add(record->made);
}

void MATERIALS::Clear()
{
  modelMaterials.clear();
  materials.clear();
  textures.clear();
  videos.clear();
}
} // namespace FBX
} // namespace MOPRA
