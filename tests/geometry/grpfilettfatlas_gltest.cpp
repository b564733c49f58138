// Atlas text drawn by the renderer, black on white, against stb_truetype's
// own bitmap of the same glyph at the same scale.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpfilettf.h"
#include "geometry/grpfilettfatlas.h"
#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
// Window pixels of the text's pen origin (x, and the top of its first line
// seen bottom-up), near the middle where a mesh unit is a pixel most exactly.
const int PENX = 124, TOPROW = 150;

class AtlasTextDrawn : public RENDERERFIXTURE
{
protected:
  // The atlas element of text at pixelSize on an object of the scene, one
  // mesh unit one window pixel, its y (rows down) turned up, the top of its
  // line at window row top.
  void Place(GRPFILETTF::ATLAS* atlas, const char* text, int32_t pixelSize, int top)
  {
    GRPELEMENT* element = atlas->CreateTextElement(text, pixelSize);
    ASSERT_NE(element, nullptr);
    const float unitsPerPixel = 10.0f * std::tan(27.0f * 3.14159265f / 180.0f) / 128.0f;
    GRPNODE* node = element->GetNode();
    node->SetScale(unitsPerPixel, -unitsPerPixel, unitsPerPixel);
    node->SetPosition((PENX - 128) * unitsPerPixel, (top - 128) * unitsPerPixel, 0.0f);
    GRPOBJECT* object = new GRPOBJECT();
    object->AddNode(node);
    object->AddElement(element);
    scene->AddObject(object);
  }

  // The text at TOPROW with a blending pass beside the main pass, read back.
  // Late: the text comes after the passes' first frame. Twice: a second copy
  // at lateTop comes after the first frame.
  void Draw(GRPFILETTF::ATLAS* atlas, const char* text, int32_t pixelSize, bool late = false, int lateTop = 0)
  {
    GRPPASS* blending = scene->CreatePass("blending", 200, true);
    renderer->SetClearColor(WHITE);
    if (!late)
      Place(atlas, text, pixelSize, TOPROW);
    Frame();
    if (late)
      Place(atlas, text, pixelSize, TOPROW);
    if (lateTop)
      Place(atlas, text, pixelSize, lateTop);
    // The blending pass takes its elements over when it next draws.
    Frame();
    Frame("atlas_text.png");
    EXPECT_EQ(blending->GetDrawList()->count, lateTop ? 2u : 1u);
    pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }
  // Ink (0 white .. 255 black) of window pixel x, y.
  int Ink(int x, int y) const { return 255 - pixels[(size_t)(y * GLTESTWINDOW::WIDTH + x) * 4]; }

  // Ink of window rows from .. to - 1 and their partly covered pixels.
  void DrawnCoverage(long& ink, int& grey, int from = 0, int to = GLTESTWINDOW::HEIGHT) const
  {
    ink = 0;
    grey = 0;
    for (int y = from; y < to; y++)
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      {
        int c = Ink(x, y);
        ink += c;
        grey += c > 16 && c < 240;
      }
  }

  std::vector<uint8_t> pixels;
};

// Liberation Sans for the atlas and for stb_truetype.
void LoadFont(std::vector<uint8_t>& bytes, GRPFILETTF& ttf, stbtt_fontinfo& info)
{
  bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(ttf.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
  ASSERT_NE(ttf.GetAtlas(), nullptr);
}

// The same of stb_truetype's bitmaps of the text's glyphs at the size.
void OracleCoverage(const stbtt_fontinfo& info, const char* text, int32_t pixelSize, long& ink, int& grey)
{
  ink = 0;
  grey = 0;
  float scale = stbtt_ScaleForPixelHeight(&info, (float)pixelSize);
  for (const char* at = text; *at; at++)
  {
    int w = 0, h = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&info, scale, scale, *at, &w, &h, nullptr, nullptr);
    for (int i = 0; i < w * h; i++)
    {
      ink += bitmap[i];
      grey += bitmap[i] > 16 && bitmap[i] < 240;
    }
    stbtt_FreeBitmap(bitmap, nullptr);
  }
}

struct TEXTAT
{
  const char* text;
  int32_t pixelSize;
  bool late;
};

class AtlasTextDrawnAtSize : public AtlasTextDrawn, public testing::WithParamInterface<TEXTAT>
{
};

class AtlasTextDrawnLateAndEarly : public AtlasTextDrawnAtSize
{
};
} // namespace

// "H" at 64 px starts where stb_truetype's bitmap starts (its left bearing
// from the pen), has grey edges, and carries the bitmap's ink.
TEST_F(AtlasTextDrawn, GlyphAtItsBoxWithItsCoverage)
{
  std::vector<uint8_t> bytes;
  GRPFILETTF ttf;
  stbtt_fontinfo info;
  ASSERT_NO_FATAL_FAILURE(LoadFont(bytes, ttf, info));
  GRPFILETTF::ATLAS* atlas = ttf.GetAtlas();
  Draw(atlas, "H", 64);

  // The oracle: stb_truetype's bitmap of 'H' for 64 px.
  float scale = stbtt_ScaleForPixelHeight(&info, 64.0f);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&info, 'H', scale, scale, &x0, &y0, &x1, &y1);
  ASSERT_GT(x0, 2);
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* bitmap = stbtt_GetCodepointBitmap(&info, scale, scale, 'H', &w, &h, &xoff, &yoff);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(xoff, x0);
  int oracleLeft = w, oracleGrey = 0;
  long oracleInk = 0;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
    {
      int c = bitmap[j * w + i];
      oracleInk += c;
      oracleGrey += c > 16 && c < 240;
      if (c > 3)
        oracleLeft = std::min(oracleLeft, i);
    }
  stbtt_FreeBitmap(bitmap, nullptr);

  int drawnLeft = GLTESTWINDOW::WIDTH, drawnGrey = 0;
  long drawnInk = 0;
  for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    {
      int c = Ink(x, y);
      drawnInk += c;
      drawnGrey += c > 16 && c < 240;
      if (c > 3)
        drawnLeft = std::min(drawnLeft, x);
    }
  printf("H at 64 px: left %d (stb %d), ink %ld (stb %ld), grey pixels %d (stb %d)\n", drawnLeft - PENX,
         x0 + oracleLeft, drawnInk, oracleInk, drawnGrey, oracleGrey);
  EXPECT_EQ(drawnLeft, PENX + x0 + oracleLeft);
  EXPECT_GT(oracleGrey, 10);
  EXPECT_NEAR(drawnGrey, oracleGrey, oracleGrey * 0.1);
  EXPECT_NEAR((double)drawnInk, (double)oracleInk, oracleInk * 0.03);
}

// Text added before or after the blending pass's first frame: at the atlas's
// own 64 px each glyph's coverage is stb_truetype's bitmap of it.
TEST_P(AtlasTextDrawnAtSize, CoverageIsTheBitmapAtThatSize)
{
  std::vector<uint8_t> bytes;
  GRPFILETTF ttf;
  stbtt_fontinfo info;
  ASSERT_NO_FATAL_FAILURE(LoadFont(bytes, ttf, info));
  Draw(ttf.GetAtlas(), GetParam().text, GetParam().pixelSize, GetParam().late);
  long oracleInk = 0, drawnInk = 0;
  int oracleGrey = 0, drawnGrey = 0;
  OracleCoverage(info, GetParam().text, GetParam().pixelSize, oracleInk, oracleGrey);
  DrawnCoverage(drawnInk, drawnGrey);
  printf("%s at %d px%s: ink %ld (stb %ld), grey pixels %d (stb %d)\n", GetParam().text, GetParam().pixelSize,
         GetParam().late ? " (late)" : "", drawnInk, oracleInk, drawnGrey, oracleGrey);
  EXPECT_GT(oracleGrey, 10);
  EXPECT_NEAR(drawnGrey, oracleGrey, oracleGrey * 0.1);
  EXPECT_NEAR((double)drawnInk, (double)oracleInk, oracleInk * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, AtlasTextDrawnAtSize,
                         testing::Values(TEXTAT{"o", 64, true}, TEXTAT{"H", 64, true}, TEXTAT{"Ab", 64, true},
                                         TEXTAT{"o", 64, false}, TEXTAT{"H", 64, false},
                                         TEXTAT{"Ab", 64, false}));

// At any size, a copy of the text added after the blending pass's first
// frame is drawn as the copy added before it, whole rows below it: the
// same ink and partly covered pixels (away from 64 px the atlas is sampled
// on texel edges, so the two rows may round a few pixels differently).
TEST_P(AtlasTextDrawnLateAndEarly, TextAddedAfterTheFirstFrameDrawsAsTextAddedBefore)
{
  std::vector<uint8_t> bytes;
  GRPFILETTF ttf;
  stbtt_fontinfo info;
  ASSERT_NO_FATAL_FAILURE(LoadFont(bytes, ttf, info));
  const int lateTop = 70, between = 78;
  Draw(ttf.GetAtlas(), GetParam().text, GetParam().pixelSize, false, lateTop);
  long earlyInk = 0, lateInk = 0;
  int earlyGrey = 0, lateGrey = 0;
  DrawnCoverage(earlyInk, earlyGrey, between, GLTESTWINDOW::HEIGHT);
  DrawnCoverage(lateInk, lateGrey, 0, between);
  printf("%s at %d px: ink %ld before the first frame, %ld after; grey pixels %d, %d\n", GetParam().text,
         GetParam().pixelSize, earlyInk, lateInk, earlyGrey, lateGrey);
  EXPECT_GT(earlyGrey, 10);
  EXPECT_NEAR(lateGrey, earlyGrey, earlyGrey * 0.1);
  EXPECT_NEAR((double)lateInk, (double)earlyInk, earlyInk * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, AtlasTextDrawnLateAndEarly,
                         testing::Values(TEXTAT{"o", 64, true}, TEXTAT{"H", 32, true}, TEXTAT{"Ab", 48, true}));
