/*
 * Hands out shared textures and images by name and owns what its maps hold. A request looks in the
 * map first and loads on a miss, so callers asking for one name share one pointer. Because such
 * pointers stay in use elsewhere, a replaced value is moved to a list instead of being deleted,
 * and the destructor frees maps and lists together.
 */
#include "entity/mopratexturecache.h"

#include <memory> // unique_ptr
#include <set>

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
  // Searched with find, since operator[] would add a null entry for an unknown name.
  auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

// The map's values and the ones it pushed out, each deleted once (a value
// may have come back into the map after it was pushed out).
// The values of a second map (when given) join them.
template <typename T>
void DeleteOnce(std::map<std::string, T*>& map, std::vector<T*>& replaced, std::map<std::string, T*>* more = nullptr)
{
  std::set<T*> values(replaced.begin(), replaced.end());
  for (auto& entry : map)
    values.insert(entry.second);
  // Without a second map this walks the first one again; the set drops the repeats.
  for (auto& entry : more ? *more : map)
    values.insert(entry.second);
  for (T* value : values)
    delete value;
  map.clear();
  replaced.clear();
  if (more)
    more->clear();
}
} // namespace

TEXTURECACHE* TEXTURECACHE::GetInstance()
{
  if (!instance)
  {
    instance = new TEXTURECACHE();
    // Replaces a root set earlier, so another root has to be set after the first GetInstance.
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
  // Materials go first, then the textures they use, then the images those point to.
  DeleteOnce(materials, replacedMaterials, &fileMaterials);
  DeleteOnce(textures, replacedTextures);
  DeleteOnce(images, replacedImages);
}

void TEXTURECACHE::SetGraphicsRoot(const std::string& text)
{
  // The slash lets paths be joined by plain appending, so the text should come without one.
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
  // Refused its entry (std::bad_alloc), the texture goes.
  std::unique_ptr<TEXTURE> texture(new TEXTURE());
  // The result is not checked: a texture that failed to load is stored too, which spares another
  // try at each request.
  texture->LoadFromName(name, TEXTURE_KIND_2D);
  // Stored under the name asked for; the texture's own name comes from its image's file and may
  // differ.
  textures[name] = texture.get();
  return texture.release();
}

TEXTURE* TEXTURECACHE::GetEmbeddedTexture(const std::string& name,
                                          const std::vector<std::string>& lines)
{
  // For a known name the lines are not read, even if they hold another picture.
  if (TEXTURE* texture = FindTexture(name))
    return texture;
  // Refused its entry (std::bad_alloc), the texture goes.
  std::unique_ptr<TEXTURE> texture(new TEXTURE());
  texture->LoadFromFile(name, lines, TEXTURE_KIND_2D);
  textures[name] = texture.get();
  return texture.release();
}

TEXTURE* TEXTURECACHE::GetEmbeddedTextureFromText(const std::string& name,
                                                  const std::string& text)
{
  return GetEmbeddedTexture(name, {text});
}

IMAGE* TEXTURECACHE::GetImage(const std::string& name)
{
  // Works on the image cache, not on the images map that AddImage and FindImage use. A failed load
  // is not remembered, so the next call tries again.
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
  // For a new file the entry is null, which KeepImage ignores. Storing the same image again must
  // not put it among the replaced ones.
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
  if (!texture)
    return;
  // The name is the key, so it has to be set before the texture is added.
  TEXTURE*& entry = textures[texture->name];
  if (entry != texture)
    KeepTexture(entry);
  entry = texture;
}

void TEXTURECACHE::KeepTexture(TEXTURE* texture)
{
  if (texture)
    replacedTextures.push_back(texture);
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

IMAGE* TEXTURECACHE::FindImage(const std::string& name)
{
  return FindIn(images, name);
}
} // namespace MOPRA
