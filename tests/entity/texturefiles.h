#ifndef MOPRA_TESTS_ENTITY_TEXTUREFILES_H
#define MOPRA_TESTS_ENTITY_TEXTUREFILES_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entity/mopratexturecache.h"
#include "images/grpimagestb.h"
#include "images/mopraimagecache.h"
#include "tests/support/testfolder.h"

// A fresh test folder with the graphics root in it; the caches are emptied
// before and after.
struct TEXTUREFILES
{
  TESTFOLDER folder;
  TEXTUREFILES()
  {
    Release();
    std::filesystem::create_directories("resources/graphics");
    MOPRA::TEXTURECACHE::GetInstance();
  }
  ~TEXTUREFILES() { Release(); }
  static void Release()
  {
    MOPRA::TEXTURECACHE::DelInstance();
    MOPRA::IMAGECACHE::DelInstance();
  }
  // An uncompressed RGBE picture of one radiance below the graphics root.
  static void WriteUniformHDR(const std::string& name, int width, int height)
  {
    std::ofstream file("resources/graphics/" + name, std::ios::binary);
    file << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " << height << " +X " << width << "\n";
    const char texel[4] = {32, 64, (char)128, (char)130};
    for (int i = 0; i < width * height; i++)
      file.write(texel, 4);
  }
  // A width x height RGBA PNG of one colour below the graphics root.
  static void Write(const std::string& name, int width, int height, const uint8_t rgba[4])
  {
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    for (size_t i = 0; i < pixels.size(); i++)
      pixels[i] = rgba[i % 4];
    GRPIMAGESTB::WritePNGFile(("resources/graphics/" + name).c_str(), width, height, 4,
                              pixels.data());
  }
};

#endif
