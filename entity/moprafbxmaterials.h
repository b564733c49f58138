#ifndef MOPRA_ENTITY_MOPRAFBXMATERIALS_H
#define MOPRA_ENTITY_MOPRAFBXMATERIALS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entity/moprafbxmaterialrecords.h"

namespace MOPRA
{
class ENTITY;

namespace FBX
{
class BLOCK;

// The Material, Texture and Video objects of one FBX document, made on the
// first connection that names them, and what they give: textures of the
// texture cache, shared by name across files, and materials of the file's
// own, one per record even where names repeat (the cache keeps them by the
// file's name and the record's id, for the file's next load).
class MATERIALS
{
public:
  MATERIALS() = default;
  MATERIALS(const MATERIALS&) = delete;
  MATERIALS& operator=(const MATERIALS&) = delete;
  ~MATERIALS() = default;

  // Whether a float holds every number of a property line of an object,
  // one line saying so when not; a material's line or a texture's solid
  // colour that does not is left out.
  using HOLDS = std::function<bool(BLOCK* object, BLOCK* property)>;
  void SetHolds(HOLDS check) { holds = std::move(check); }

  // Records of the blocks, made and read once.
  VIDEO* GetVideo(BLOCK* block);
  TEXTURE* GetTextureRecord(BLOCK* block);
  MATERIAL* GetMaterialRecord(BLOCK* block);

  // Connection handlers; false when the pair is not one they join.
  bool ConnectVideoToTexture(BLOCK* video, BLOCK* texture);
  bool ConnectTextureToMaterial(BLOCK* texture, BLOCK* material, const std::string& property);
  // Models (kinds 1, 2, 10, 25) only.
  bool ConnectMaterialToModel(BLOCK* material, BLOCK* model);

  // Build steps: textures of the videos into the texture cache, then the
  // file's material of each material record (TEXTURECACHE::GetFileMaterial
  // under the file's name and the record's id), filled from the record.
  void LoadTextures();
  void BuildMaterials(const std::string& file);
  // The part's material := the material of the model's first material
  // record; every one of them appended to the part's materials.
  void AssignMaterials(ENTITY* part, int64_t modelId) const;

  // The material slot of a property (its name after the last '|'), -1
  // for a property that feeds none.
  static int32_t SlotOf(const std::string& property);
  void Clear();

private:
  HOLDS holds;
  std::map<int64_t, std::unique_ptr<VIDEO>> videos;
  std::map<int64_t, std::unique_ptr<TEXTURE>> textures;
  std::map<int64_t, std::unique_ptr<MATERIAL>> materials;
  // Model id -> its material records in connection order.
  std::map<int64_t, std::vector<MATERIAL*>> modelMaterials;
};
} // namespace FBX
} // namespace MOPRA

#endif
