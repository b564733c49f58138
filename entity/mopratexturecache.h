#ifndef MOPRA_ENTITY_MOPRATEXTURECACHE_H
#define MOPRA_ENTITY_MOPRATEXTURECACHE_H

#include <map>
#include <string>
#include <vector>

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

  // The cached texture of that name, else a new one loaded from the name
  // (kept also when the load failed).
  TEXTURE* GetTexture(const std::string& name);
  TEXTURE* FindTexture(const std::string& name);
  // Stores the texture under its name; a texture it replaces is not deleted.
  void AddTexture(TEXTURE* texture);
  // The cached texture of that name, else a new one without image whose
  // folder is the graphics root, stored under the name.
  TEXTURE* GetEmptyTexture(const std::string& name);
  MATERIAL* FindMaterial(const std::string& name);
  void AddMaterial(MATERIAL* material);
  // A texture of a picture given as Base64 text, cached under the name.
  TEXTURE* GetEmbeddedTexture(const std::string& name, const std::vector<std::string>& lines);
  TEXTURE* GetEmbeddedTextureFromText(const std::string& name, const std::string& text);
  // The image cache's image of that name, else the file below the graphics
  // root added to it; null when no image is made.
  IMAGE* GetImage(const std::string& name);
  IMAGE* FindImage(const std::string& name);
  // Stores the image under its file text; one it replaces is kept to the end.
  void AddImage(IMAGE* image);
  // Takes over an image pushed out of the image cache (a texture may still
  // use it); freed with the cache.
  void KeepImage(IMAGE* image);

private:
  TEXTURECACHE() = default;
  ~TEXTURECACHE();

  static TEXTURECACHE* instance;
  static std::string graphicsRoot;

  std::map<std::string, MATERIAL*> materials;
  std::map<std::string, TEXTURE*> textures;
  std::map<std::string, IMAGE*> images;
  std::vector<IMAGE*> replacedImages;
};
} // namespace MOPRA

#endif
