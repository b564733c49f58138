// Texture names: "sprite(file,columns,rows,...)", "rgba(r,g,b,a)" and file
// names, with two small pictures in a temporary graphics root.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "fuzz/fuzztempfile.h"
#include "images/grpimagestb.h"
#include "images/mopraimagecache.h"

namespace
{
// Runs once per process, since the entry point keeps the result in a static. Both pictures must
// exist before the first name is looked up.
std::string MakeRoot()
{
  std::filesystem::path folder = FuzzFolder();
  uint8_t pixels[8 * 8 * 4];
  // 256 bytes fill the 8 x 8 picture; the 4 x 4 one uses only the first 64. The cast wraps: i = 37
  // gives 259, stored as 3.
  for (size_t i = 0; i < sizeof(pixels); i++)
    pixels[i] = (uint8_t)(i * 7);
  GRPIMAGESTB::WritePNGFile((folder / "a.png").string().c_str(), 4, 4, 4, pixels);
  GRPIMAGESTB::WritePNGFile((folder / "s.png").string().c_str(), 8, 8, 4, pixels);
  return folder.string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  static const std::string root = MakeRoot();
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(root);
  std::string name((const char*)data, size);
  MOPRA::TEXTURE* texture = MOPRA::TEXTURECACHE::GetInstance()->GetTexture(name);
  texture->SetFrame(53);
  MOPRA::TEXTURE cube;
  cube.LoadFromName(name, MOPRA::TEXTURE_KIND_CUBEMAP);
  // Both caches are dropped after each input, so that the next one starts without this one's
  // textures and pictures.
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  return 0;
}
