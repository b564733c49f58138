// Entity images from files: the first byte picks the file's extension
// (".png", ".gif", ".hdr", ".jpg" or ".dds"), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/klogsink.h"
#include "fuzz/fuzzimage.h"
#include "images/mopraimage.h"

namespace
{
const char* const EXTENSIONS[] = {".png", ".gif", ".hdr", ".jpg", ".dds"};

// One file per process, in the temporary folder.
std::string FileBase()
{
  static int marker = 0;
  return (std::filesystem::temp_directory_path() / ("mopra-image-fuzz-" + std::to_string((uintptr_t)&marker))).string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  if (size == 0)
    return 0;
  static const std::string base = FileBase();
  std::string path = base + EXTENSIONS[data[0] % 5];
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write((const char*)data + 1, (std::streamsize)(size - 1));
  }
  MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path);
  if (image)
  {
    FUZZIMAGE::CheckFrames(*image);
    // What the textures do with a picture: cells and frame sizes.
    image->CutSprites(3, 2, 0, 0, 0, 0);
    image->GetFrameBytes();
    delete image;
  }
  std::filesystem::remove(path);
  return 0;
}
