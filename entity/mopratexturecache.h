#ifndef MOPRA_ENTITY_MOPRATEXTURECACHE_H
#define MOPRA_ENTITY_MOPRATEXTURECACHE_H

#include <map>
#include <string>

namespace MOPRA
{
class IMAGE;
class MATERIAL;
class TEXTURE;

// The entity layer's graphics resources by name: materials, textures and
// images. Owns every value of its three maps. File names are read from the
// graphics root, "resources/graphics/".
class TEXTURECACHE
{
public:
  // Made on first use, which sets the graphics root.
  static TEXTURECACHE* GetInstance();
  // Deletes every material, texture and image, then the cache.
  static void DelInstance();
  static void SetGraphicsRoot(const std::string& text);
  static const std::string& GetGraphicsRoot();

  TEXTURE* FindTexture(const std::string& name);
  // Stores the texture under its name; a texture it replaces is not deleted.
  void AddTexture(TEXTURE* texture);
  // The cached texture of that name, else a new one without image whose
  // folder is the graphics root, stored under the name.
  TEXTURE* GetEmptyTexture(const std::string& name);
  MATERIAL* FindMaterial(const std::string& name);
  void AddMaterial(MATERIAL* material);
  IMAGE* FindImage(const std::string& name);

private:
  TEXTURECACHE() = default;
  ~TEXTURECACHE();

  static TEXTURECACHE* instance;
  static std::string graphicsRoot;

  std::map<std::string, MATERIAL*> materials;
  std::map<std::string, TEXTURE*> textures;
  std::map<std::string, IMAGE*> images;
};
} // namespace MOPRA

#endif
