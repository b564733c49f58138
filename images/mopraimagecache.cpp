#include "images/mopraimagecache.h"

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
  IMAGE* image = IMAGE::Create(name);
  if (image)
  {
    // Keyed by what it was loaded from, so that two loads are two entries.
    image->name = name;
    Add(image);
  }
  return image;
}

void IMAGECACHE::Clear()
{
  for (auto& entry : images)
    delete entry.second;
  images.clear();
}
} // namespace MOPRA
