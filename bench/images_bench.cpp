// Decoding a 2048 x 2048 PNG and JPEG through the image factory against
// stb_image called directly on the same bytes. The factory adds the file
// read, the structure checks, the row flip and the bookkeeping.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "foundation/grpstring.h"
#include "images/grpimagemanager.h"

namespace
{
const int SIDE = 2048;

struct PICTUREFILE
{
  std::string path;
  std::vector<uint8_t> bytes;
};

// A picture with smooth areas and some noise, as photographs and textures
// have, so that neither encoder sees a trivial input.
std::vector<uint8_t> MakePixels()
{
  std::vector<uint8_t> pixels((size_t)SIDE * SIDE * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++)
    {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &pixels[((size_t)y * SIDE + x) * 3];
      p[0] = (uint8_t)(x / 8 + (noise >> 28));
      p[1] = (uint8_t)(y / 8 + ((noise >> 20) & 7));
      p[2] = (uint8_t)((x + y) / 16);
    }
  return pixels;
}

const PICTUREFILE& Picture(bool png)
{
  static PICTUREFILE files[2];
  PICTUREFILE& file = files[png ? 1 : 0];
  if (file.path.empty())
  {
    std::vector<uint8_t> pixels = MakePixels();
    file.path = (std::filesystem::temp_directory_path() / (png ? "mopra_bench.png" : "mopra_bench.jpg")).string();
    if (png)
      stbi_write_png(file.path.c_str(), SIDE, SIDE, 3, pixels.data(), SIDE * 3);
    else
      stbi_write_jpg(file.path.c_str(), SIDE, SIDE, 3, pixels.data(), 90);
    std::ifstream in(file.path, std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return file;
}

void Stb(benchmark::State& state, bool png)
{
  const PICTUREFILE& file = Picture(png);
  for (auto _ : state)
  {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.bytes.data(), (int)file.bytes.size(), &w, &h, &n, 3);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  state.SetLabel(std::to_string(file.bytes.size()) + " bytes");
}

void Factory(benchmark::State& state, bool png)
{
  const PICTUREFILE& file = Picture(png);
  GRPSTRING path;
  path.ConvertFromUTF8(file.path);
  for (auto _ : state)
  {
    GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get());
    if (!image)
      state.SkipWithError("the factory could not load the picture");
    benchmark::DoNotOptimize(image);
    delete image;
  }
  state.SetLabel(std::to_string(file.bytes.size()) + " bytes");
}
} // namespace

BENCHMARK_CAPTURE(Stb, PNG, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Factory, PNG, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stb, JPEG, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Factory, JPEG, false)->Unit(benchmark::kMillisecond);
