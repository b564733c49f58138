#include "images/mopraimagecache.h"

#include <memory>

#include "foundation/klogsink.h"
#include "images/grpimagememory.h"
#include "images/mopraimage.h"

namespace MOPRA
{
IMAGECACHE* IMAGECACHE::instance = nullptr;

IMAGECACHE* IMAGECACHE::GetInstance()
{
  if (!instance)
    instance = new IMAGECACHE();
  return instance;
}

void IMAGECACHE::DelInstance()
{
  delete instance;
  instance = nullptr;
}

IMAGECACHE::~IMAGECACHE()
{
  Clear();
}

IMAGE*& IMAGECACHE::Add(IMAGE* image)
{
  IMAGE*& slot = images[image ? image->name : std::string()];
  slot = image;
  return slot;
}

IMAGE* IMAGECACHE::Find(const std::string& name)
{
  return images[name];
}

IMAGE* IMAGECACHE::LoadAndAdd(const std::string& name)
{
  // Cached before it loads, so that a refusal of its place is its one line.
  std::unique_ptr<IMAGE> image(IMAGE::CreateUnloaded(name));
  if (!image)
    return nullptr;
  std::string failure;
  bool added = GRPIMAGEMEMORY::Run(
      [&] {
        // Keyed by what it was loaded from, so that two loads are two entries.
        image->name = name;
        Add(image.get());
        return true;
      },
      failure);
  if (!added)
  {
    KLOGSINK::Log("MOPRA::IMAGECACHE::LoadAndAdd", 4, "\"%s\": %s", name.c_str(), failure.c_str());
    return nullptr;
  }
  image->LoadFile();
  return image.release();
}

void IMAGECACHE::Clear()
{
  for (auto& entry : images)
    delete entry.second;
  images.clear();
}
} // namespace MOPRA
