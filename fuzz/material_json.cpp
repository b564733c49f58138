// JSON material descriptions through the texture cache, with texture names
// read below an empty temporary graphics root.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "entity/mopramaterial.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "fuzz/fuzztempfile.h"
#include "images/mopraimagecache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  static const std::string root = FuzzFolder();
  MOPRA::TEXTURECACHE* cache = MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(root);
  MOPRA::MATERIAL* material = cache->ParseMaterial(std::string((const char*)data, size));
  if (material)
    material->SetFrame(53.0f);
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  return 0;
}
