#ifndef MOPRA_TESTS_MEDIA_VIDEOCLIP_H
#define MOPRA_TESTS_MEDIA_VIDEOCLIP_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/media/mediafixture.h"

// Clips made by ffmpeg from raw 4:2:0 frames the test knows byte for byte,
// encoded losslessly with libx264 at 25 frames per second (or rate).
struct VIDEOCLIP
{
  struct FRAME
  {
    std::vector<uint8_t> y, u, v;
  };

  int width = 0;
  int height = 0;
  std::string rate = "25"; // pictures a second, as ffmpeg's -r takes it
  std::vector<FRAME> frames;

  // Frame i: solid colours from the table, or a pattern that changes along
  // every row and column (so a misplaced row shows).
  static VIDEOCLIP Make(int width, int height, int count, bool solid)
  {
    VIDEOCLIP clip;
    clip.width = width;
    clip.height = height;
    for (int i = 0; i < count; i++)
    {
      FRAME frame;
      uint8_t y, u, v;
      SolidColour(i, y, u, v);
      frame.y.resize((size_t)width * height);
      frame.u.resize((size_t)(width / 2) * (height / 2));
      frame.v.resize(frame.u.size());
      for (int row = 0; row < height; row++)
        for (int x = 0; x < width; x++)
          frame.y[(size_t)row * width + x] = solid ? y : (uint8_t)(x * 3 + row * 7 + i * 11);
      for (int row = 0; row < height / 2; row++)
        for (int x = 0; x < width / 2; x++)
        {
          size_t at = (size_t)row * (width / 2) + x;
          frame.u[at] = solid ? u : (uint8_t)(x * 5 + row + i);
          frame.v[at] = solid ? v : (uint8_t)(x + row * 9 + i * 3);
        }
      clip.frames.push_back(frame);
    }
    return clip;
  }

  // Distinct colours that stay inside the RGB range after conversion.
  static void SolidColour(int i, uint8_t& y, uint8_t& u, uint8_t& v)
  {
    y = (uint8_t)(70 + (i * 37) % 110);
    u = (uint8_t)(104 + (i * 13) % 48);
    v = (uint8_t)(104 + (i * 29) % 48);
  }

  // Writes the clip as an MP4; extra ffmpeg arguments add e.g. a sound
  // track ("-f lavfi -i sine=...") before the output options.
  bool Write(const std::string& path, const std::string& extraInput = "", const std::string& audio = "-an") const
  {
    std::string raw = path + ".yuv";
    std::vector<uint8_t> bytes;
    for (const FRAME& f : frames)
    {
      bytes.insert(bytes.end(), f.y.begin(), f.y.end());
      bytes.insert(bytes.end(), f.u.begin(), f.u.end());
      bytes.insert(bytes.end(), f.v.begin(), f.v.end());
    }
    MEDIAFIXTURE::WriteBytes(raw, bytes);
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    return MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p -s " + size +
                             " -r " + rate + " -i \"" + raw + "\" " + extraInput +
                             " -c:v libx264 -qp 0 -pix_fmt yuv420p " + audio + " \"" + path + "\"");
  }
};

#endif
