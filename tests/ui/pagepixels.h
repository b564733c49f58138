#ifndef MOPRA_TESTS_UI_PAGEPIXELS_H
#define MOPRA_TESTS_UI_PAGEPIXELS_H

#include <cstdint>
#include <cstdlib> // abs
#include <vector>

#include "tests/support/gltestwindow.h"

// The test window's pixels in page coordinates (x right, y down).
struct PAGEPIXELS
{
  // The whole back buffer, as GLTESTWINDOW::ReadPixels gives it.
  static std::vector<uint8_t> Read() { return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); }
  // The RGBA bytes of page pixel (x, y) in a frame from Read.
  static const uint8_t* At(const std::vector<uint8_t>& frame, int x, int y)
  {
    return frame.data() + 4 * ((GLTESTWINDOW::HEIGHT - 1 - y) * GLTESTWINDOW::WIDTH + x);
  }
  // Each channel within the tolerance of the colour.
  static bool Near(const uint8_t* p, int r, int g, int b, int tolerance)
  {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
  }
};

#endif
