#include "entity/mopratexturecache.h"

#include "entity/mopramaterial.h"
#include "entity/mopratexture.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"

namespace MOPRA
{
TEXTURECACHE* TEXTURECACHE::instance = nullptr;
std::string TEXTURECACHE::graphicsRoot;

namespace
{
template <typename T>
T* FindIn(std::map<std::string, T*>& map, const std::string& name)
{
  auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

template <typename T>
void DeleteValues(std::map<std::string, T*>& map)
{
  for (auto& entry : map)
    delete entry.second;
  map.clear();
}
} // namespace

TEXTURECACHE* TEXTURECACHE::GetInstance()
{
  if (!instance)
  {
    instance = new TEXTURECACHE();
    SetGraphicsRoot("resources/graphics");
  }
  return instance;
}

void TEXTURECACHE::DelInstance()
{
  delete instance;
  instance = nullptr;
}

TEXTURECACHE::~TEXTURECACHE()
{
  DeleteValues(materials);
  DeleteValues(textures);
  DeleteValues(images);
  for (IMAGE* image : replacedImages)
    delete image;
}

void TEXTURECACHE::SetGraphicsRoot(const std::string& text)
{
  graphicsRoot = text + "/";
}

const std::string& TEXTURECACHE::GetGraphicsRoot()
{
  return graphicsRoot;
}

TEXTURE* TEXTURECACHE::GetTexture(const std::string& name)
{
  if (TEXTURE* texture = FindTexture(name))
    return texture;
  TEXTURE* texture = new TEXTURE();
  texture->LoadFromName(name, TEXTURE_KIND_2D);
  textures[name] = texture;
  return texture;
}

TEXTURE* TEXTURECACHE::GetEmbeddedTexture(const std::string& name,
                                          const std::vector<std::string>& lines)
{
  if (TEXTURE* texture = FindTexture(name))
    return texture;
  TEXTURE* texture = new TEXTURE();
  texture->LoadFromFile(name, lines, TEXTURE_KIND_2D);
  textures[name] = texture;
  return texture;
}

TEXTURE* TEXTURECACHE::GetEmbeddedTextureFromText(const std::string& name,
                                                  const std::string& text)
{
  return GetEmbeddedTexture(name, {text});
}

IMAGE* TEXTURECACHE::GetImage(const std::string& name)
{
  IMAGECACHE* cache = IMAGECACHE::GetInstance();
  if (IMAGE* image = cache->Find(name))
    return image;
  IMAGE* image = IMAGE::Create(graphicsRoot + name);
  if (image)
  {
    image->name = name;
    cache->Add(image);
  }
  return image;
}

void TEXTURECACHE::AddImage(IMAGE* image)
{
  if (!image)
    return;
  // A replaced image may still be a texture's: it is kept until the end.
  IMAGE*& entry = images[image->file];
  if (entry != image)
    KeepImage(entry);
  entry = image;
}

void TEXTURECACHE::KeepImage(IMAGE* image)
{
  if (image)
    replacedImages.push_back(image);
}

TEXTURE* TEXTURECACHE::FindTexture(const std::string& name)
{
  return FindIn(textures, name);
}

void TEXTURECACHE::AddTexture(TEXTURE* texture)
{
  if (texture)
    textures[texture->name] = texture;
}

TEXTURE* TEXTURECACHE::GetEmptyTexture(const std::string& name)
{
  if (TEXTURE* texture = FindTexture(name))
    return texture;
  TEXTURE* texture = new TEXTURE();
  texture->name = name;
  texture->folder = graphicsRoot;
  textures[name] = texture;
  return texture;
}

MATERIAL* TEXTURECACHE::FindMaterial(const std::string& name)
{
  return FindIn(materials, name);
}

void TEXTURECACHE::AddMaterial(MATERIAL* material)
{
  if (material)
    materials[material->name] = material;
}

IMAGE* TEXTURECACHE::FindImage(const std::string& name)
{
  return FindIn(images, name);
}
} // namespace MOPRA
