#ifndef MOPRA_ENTITY_MOPRATEXTURECACHE_H
#define MOPRA_ENTITY_MOPRATEXTURECACHE_H

#include <map>
#include <string>
#include <vector>

#include "entity/mopramaterial.h"

class KJSONNODE;

namespace MOPRA
{
class IMAGE;
class PROGRAM;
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
  // Stores the texture under its name; one it replaces is kept to the end
  // (a material may still use it).
  void AddTexture(TEXTURE* texture);
  // The cached texture of that name, else a new one without image whose
  // folder is the graphics root, stored under the name.
  TEXTURE* GetEmptyTexture(const std::string& name);

  //--- materials (mopratexturecachematerial.cpp)
  // The material of that name, else a new one with the defaults.
  MATERIAL* GetMaterial(const std::string& name);
  // The material of that name or null.
  MATERIAL* FindMaterial(const std::string& name);
  // Stores the material under its name; one it replaces is kept to the end.
  void AddMaterial(MATERIAL* material);
  // The named material (made or reused) with each entry's texture in its
  // slot, later entries replacing earlier ones.
  MATERIAL* CreateMaterial(const MATERIAL::DESCRIPTION& description);
  // A JSON description below the graphics root when the file of that name
  // holds one; otherwise the material of that name with the texture of
  // that name in its next slot.
  MATERIAL* LoadMaterial(const std::string& name);
  // The JSON description in the file below the graphics root; null (one
  // log line) when it cannot be read or is no JSON object.
  MATERIAL* LoadMaterialFile(const std::string& name);
  // A JSON description: "name" and texture names under "albedo", "diffuse",
  // "normal", "metallic", "roughness", "displacement", "emissive",
  // "opacity", "ambientocclusion". Without "name" the text names the
  // material. Null (one log line) for text that is no JSON object.
  MATERIAL* ParseMaterial(const std::string& text);
  // A JSON layer file at the path as given: "name" and "layers"; null when
  // it gives nothing.
  MATERIAL* LoadMaterialLayers(const std::string& path);
  // The pictures of a folder below the graphics root, by the markers in
  // their names or, without any, by fixed names.
  MATERIAL* LoadMaterialFolder(const std::string& folder);
  // A new texture per name into the next slot.
  MATERIAL* CreateMaterialFromNames(const std::string& name, const std::vector<std::string>& names);
  // One cube texture from six files (-X, +X, +Y, -Y, +Z, -Z).
  MATERIAL* CreateCubeMaterial(const std::string& name, const std::vector<std::string>& files);
  // A texture of a picture given as Base64 text, cached under the name.
  TEXTURE* GetEmbeddedTexture(const std::string& name, const std::vector<std::string>& lines);
  TEXTURE* GetEmbeddedTextureFromText(const std::string& name, const std::string& text);
  //--- image-based lighting (mopratexturecacheenvironment.cpp)
  // From a float equirectangular picture: the environment cube map (named
  // after the image), its "_irradiance" and "_prefilter" maps and the one
  // "brdf" table, stored as textures and put into the material of the
  // image's name in slots 9 to 12. Null (one log line) for a null image,
  // one without frames or one without float pixels.
  MATERIAL* CreateEnvironment(IMAGE* image);
  MATERIAL* CreateEnvironmentFromFile(const std::string& name);
  // The material of that name, else one made from the image of that name
  // and stored; null when none can be made.
  MATERIAL* GetEnvironment(const std::string& name);
  // 32 x 32 diffuse irradiance cube map of the environment cube map.
  TEXTURE* CreateIrradianceMap(TEXTURE* environment, uint32_t framebuffer, uint32_t renderbuffer);
  // 128 x 128 cube map, roughness m / 4 at mipmap level m (0 to 4).
  TEXTURE* CreatePrefilterMap(TEXTURE* environment, uint32_t framebuffer, uint32_t renderbuffer);
  // The 512 x 512 "brdf" table, rendered once per process.
  TEXTURE* CreateBrdfLookup(uint32_t framebuffer, uint32_t renderbuffer);
  // A table of that size drawn with the program; not stored.
  TEXTURE* CreateBrdfTexture(int32_t width, int32_t height, PROGRAM* program);

  // The image cache's image of that name, else the file below the graphics
  // root added to it; null when no image is made.
  IMAGE* GetImage(const std::string& name);
  IMAGE* FindImage(const std::string& name);
  // Stores the image under its file text; one it replaces is kept to the end.
  void AddImage(IMAGE* image);
  // Takes over an image pushed out of the image cache (a texture may still
  // use it); freed with the cache.
  void KeepImage(IMAGE* image);
  // The same for a texture pushed out of the texture map.
  void KeepTexture(TEXTURE* texture);
  // A model file's own material under its key (the file's name and the
  // material's id): made at the file's first load, the same one at every
  // later load of the file, emptied of its textures and exponent then, so
  // that each load fills it as the file says. Freed with the cache.
  MATERIAL* GetFileMaterial(const std::string& key);

private:
  TEXTURECACHE() = default;
  // The material of a parsed description; text names it when "name" does not.
  MATERIAL* MaterialFromTree(const KJSONNODE& root, const std::string& text);
  ~TEXTURECACHE();
  // The environment cube map rendered from the image's first frame.
  TEXTURE* CreateEnvironmentCube(IMAGE* image, uint32_t framebuffer);

  static TEXTURECACHE* instance;
  static std::string graphicsRoot;

  std::map<std::string, MATERIAL*> materials;
  std::map<std::string, TEXTURE*> textures;
  std::map<std::string, IMAGE*> images;
  std::vector<IMAGE*> replacedImages;
  std::vector<TEXTURE*> replacedTextures;
  std::vector<MATERIAL*> replacedMaterials;
  // Model files' own materials by key, apart from the named ones.
  std::map<std::string, MATERIAL*> fileMaterials;
};
} // namespace MOPRA

#endif
