#ifndef MOPRA_IMAGES_MOPRAIMAGECACHE_H
#define MOPRA_IMAGES_MOPRAIMAGECACHE_H

#include <map>
#include <string>

namespace MOPRA
{
class IMAGE;

// The entity layer's decoded images by name, so that a picture used by
// several textures is decoded once. Owns the images it holds.
class IMAGECACHE
{
public:
  static IMAGECACHE* GetInstance();
  // Clear, then the cache itself; the next GetInstance makes a new one.
  static void DelInstance();

  // Stores the image under its name; an image stored before under that name
  // is no longer reachable through the cache (and not deleted).
  IMAGE*& Add(IMAGE* image);
  // The image of that name, or null; an absent name is entered with null.
  IMAGE* Find(const std::string& name);
  // MOPRA::IMAGE::Create of the name, added when an image was made; null
  // (one line) when the image or its place is refused.
  IMAGE* LoadAndAdd(const std::string& name);
  // Deletes every image and empties the cache.
  void Clear();
  size_t GetSize() const { return images.size(); }

private:
  IMAGECACHE() = default;
  ~IMAGECACHE();

  static IMAGECACHE* instance;
  std::map<std::string, IMAGE*> images;
};
} // namespace MOPRA

#endif
