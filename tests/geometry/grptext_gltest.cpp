// 3D text drawn for real: a word made by the font's text factory is drawn
// white on black in window pixels and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextbox.h"
#include "geometry/grptextelement.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpgl.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/geometry/whiteprogram.h"
#include "tests/support/gltestwindow.h"

namespace
{
class TextDrawing : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    program = MakeWhiteMeshProgram();
    ASSERT_NE(program, 0u);
  }
  void TearDown() override
  {
    DeleteWhiteProgram(program);
    GRPOBJECTBUILDER::DelInstance();
  }

  void Draw(GRPMESH* mesh, float scale, float x, float y, int width = GLTESTWINDOW::WIDTH,
            int height = GLTESTWINDOW::HEIGHT)
  {
    DrawMeshWhite(program, mesh, scale, x, y, width, height);
  }
  // The text's element drawn into the bound cover target, its pen at the
  // origin and baseline (stb_truetype's scale); the pixels read back.
  std::vector<uint8_t> DrawCovered(GRPFONT& font, const char16_t* text, float scale);

  GLuint program = 0;
};
} // namespace

// The word's ink lies inside the element's box and reaches each of its
// sides; the '%' is shown, not read as a format.
TEST_F(TextDrawing, WordInkLiesInsideItsBox)
{
  GRPFONT font;
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  GRPNODE node;
  GRPTEXTELEMENT* text = font.CreateTextElement(&node, u"Mopra 50%", 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText()->Compare(u"Mopra 50%"), 0);
  GRPMESH* mesh = text->GetMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_GT(mesh->GetIndexCount(), 0);
  ASSERT_TRUE(mesh->IndicesNameVertices());

  const GRPBB* box = text->GetBoundingBox();
  float width = box->max.x - box->min.x, height = box->max.y - box->min.y;
  ASSERT_GT(width, 0.5f);
  ASSERT_GT(height, 0.1f);
  const float scale = 220.0f / width;
  const float x0 = 18.0f - box->min.x * scale, y0 = 128.0f - (box->min.y + box->max.y) * 0.5f * scale;
  Draw(mesh, scale, x0, y0);
  GLTESTWINDOW::WritePNG(TestOutPath("text-word.png"));

  // The box in pixels.
  float left = box->min.x * scale + x0, right = box->max.x * scale + x0;
  float bottom = box->min.y * scale + y0, top = box->max.y * scale + y0;
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  int lit = 0, outside = 0;
  int inkLeft = GLTESTWINDOW::WIDTH, inkRight = -1, inkBottom = GLTESTWINDOW::HEIGHT, inkTop = -1;
  for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    {
      if (pixels[(size_t)(y * GLTESTWINDOW::WIDTH + x) * 4] < 128)
        continue;
      lit++;
      float cx = x + 0.5f, cy = y + 0.5f;
      if (cx < left - 1 || cx > right + 1 || cy < bottom - 1 || cy > top + 1)
        outside++;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
      inkBottom = std::min(inkBottom, y);
      inkTop = std::max(inkTop, y);
    }
  EXPECT_GT(lit, 1500);
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(inkLeft, left, 2.0f);
  EXPECT_NEAR(inkRight + 1, right, 2.0f);
  EXPECT_NEAR(inkBottom, bottom, 2.0f);
  EXPECT_NEAR(inkTop + 1, top, 2.0f);
  delete text;
}

//---------------------------------------------------------------- coverage against stb_truetype

namespace
{
const int COVERW = 1024, COVERH = 96;
// Pixels of ascent - descent, the pen's start and the baseline row (from the bottom).
const float PIXELHEIGHT = 48.0f;
const int ORIGINX = 8, BASELINE = 28;

// One glyph bitmap of stb_truetype and where its first pixel lands (GL
// rows, bottom-up: row y holds bitmap row BASELINE - y - 1 - yoff).
struct PLACED
{
  char32_t code;
  int width, height, x, yoff;
  std::vector<uint8_t> pixels;
};

// stb_truetype's own bitmaps of the text at the scale, placed by advance
// and kerning (the pen's fraction given as sub-pixel shift).
std::vector<PLACED> PlaceOracle(const stbtt_fontinfo* info, float scale, const std::u32string& codes)
{
  std::vector<PLACED> out;
  int pen = 0;
  for (const char32_t* c = codes.c_str(); *c; c++)
  {
    double px = pen * (double)scale;
    int ix = (int)std::floor(px);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmapSubpixel(info, scale, scale, (float)(px - ix), 0.0f, *c, &w, &h, &xoff, &yoff);
    PLACED glyph{*c, w, h, ORIGINX + ix + xoff, yoff, std::vector<uint8_t>(bitmap, bitmap + (size_t)w * h)};
    stbtt_FreeBitmap(bitmap, nullptr);
    out.push_back(glyph);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, *c, &advance, &bearing);
    pen += advance + stbtt_GetCodepointKernAdvance(info, *c, c[1]);
  }
  return out;
}

// Bottom-up mask of the placed bitmaps (coverage, max where they overlap).
std::vector<uint8_t> OracleMask(const std::vector<PLACED>& glyphs)
{
  std::vector<uint8_t> mask((size_t)COVERW * COVERH, 0);
  for (const PLACED& g : glyphs)
    for (int j = 0; j < g.height; j++)
      for (int i = 0; i < g.width; i++)
      {
        int x = g.x + i, y = BASELINE - (g.yoff + j) - 1;
        if (x >= 0 && x < COVERW && y >= 0 && y < COVERH)
        {
          uint8_t& m = mask[(size_t)(y * COVERW + x)];
          m = std::max(m, g.pixels[(size_t)(j * g.width + i)]);
        }
      }
  return mask;
}

// Centres (GL pixel x, y) of the enclosed background regions of a glyph's
// thresholded bitmap: the counters.
std::vector<std::pair<int, int>> CounterCentres(const PLACED& g)
{
  int w = g.width + 2, h = g.height + 2;
  std::vector<int> label((size_t)w * h, 0); // 0 unvisited, -1 ink or outside
  auto ink = [&g](int i, int j) {
    return i >= 1 && j >= 1 && i <= g.width && j <= g.height && g.pixels[(size_t)((j - 1) * g.width + i - 1)] >= 128;
  };
  std::vector<std::pair<int, int>> centres;
  std::vector<int> stack;
  for (int start = 0, region = 0; start < w * h; start++)
  {
    if (label[(size_t)start] || ink(start % w, start / w))
      continue;
    region++;
    long sx = 0, sy = 0, count = 0;
    bool border = false;
    stack.assign(1, start);
    label[(size_t)start] = region;
    while (!stack.empty())
    {
      int at = stack.back(), i = at % w, j = at / w;
      stack.pop_back();
      sx += i;
      sy += j;
      count++;
      border |= i == 0 || j == 0 || i == w - 1 || j == h - 1;
      const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
      for (const auto& n : next)
        if (n[0] >= 0 && n[1] >= 0 && n[0] < w && n[1] < h && !label[(size_t)(n[1] * w + n[0])] && !ink(n[0], n[1]))
        {
          label[(size_t)(n[1] * w + n[0])] = region;
          stack.push_back(n[1] * w + n[0]);
        }
    }
    if (!border && count > 4)
    {
      int ci = (int)(sx / count) - 1, cj = (int)(sy / count) - 1;
      centres.push_back({g.x + ci, BASELINE - (g.yoff + cj) - 1});
    }
  }
  return centres;
}

bool WriteGray(const std::string& path, const std::vector<uint8_t>& bottomUp, int width, int height, int channels)
{
  stbi_flip_vertically_on_write(1);
  bool written = stbi_write_png(path.c_str(), width, height, channels, bottomUp.data(), width * channels) != 0;
  stbi_flip_vertically_on_write(0);
  return written;
}

// A frame buffer of COVERW x COVERH bound while it lives.
struct COVERTARGET
{
  GLuint framebuffer = 0, colour = 0;
  COVERTARGET()
  {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, COVERW, COVERH);
    GRPGL::BindFramebuffer(framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  }
  ~COVERTARGET()
  {
    GRPGL::UnbindFramebuffer();
    GRPGL::SetViewportRect(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    glDeleteRenderbuffers(1, &colour);
    GRPGL::DeleteFramebuffer(framebuffer);
  }
  bool IsComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
};

// A face read by the engine and by stb_truetype, with stb's scale for
// PIXELHEIGHT.
struct COVERFACE
{
  std::vector<uint8_t> bytes;
  GRPFONT font;
  stbtt_fontinfo info{};
  float scale = 0;
  explicit COVERFACE(const std::string& path) : bytes(ReadBytes(path))
  {
    if (font.LoadBytes(bytes.data(), bytes.size(), u"face") && stbtt_InitFont(&info, bytes.data(), 0))
      scale = stbtt_ScaleForPixelHeight(&info, PIXELHEIGHT);
  }
  bool IsLoaded() const { return scale > 0; }
};

// Intersection over union of the drawn and the oracle's ink; the drawing,
// the oracle and their difference are written as coverage-NAME-*.png.
double CompareCoverage(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& oracle, const std::string& name)
{
  std::vector<uint8_t> mesh((size_t)COVERW * COVERH), difference((size_t)COVERW * COVERH * 3);
  long both = 0, either = 0;
  for (size_t i = 0; i < mesh.size(); i++)
  {
    bool a = drawn[i * 4] >= 128, b = oracle[i] >= 128;
    mesh[i] = drawn[i * 4];
    both += a && b;
    either += a || b;
    difference[i * 3] = a ? 255 : 0; // red: drawn, green: oracle, yellow: both
    difference[i * 3 + 1] = b ? 255 : 0;
  }
  WriteGray(TestOutPath("coverage-" + name + "-mesh.png"), mesh, COVERW, COVERH, 1);
  WriteGray(TestOutPath("coverage-" + name + "-stb.png"), oracle, COVERW, COVERH, 1);
  WriteGray(TestOutPath("coverage-" + name + "-difference.png"), difference, COVERW, COVERH, 3);
  return either ? (double)both / either : 0.0;
}
} // namespace

std::vector<uint8_t> TextDrawing::DrawCovered(GRPFONT& font, const char16_t* text, float scale)
{
  GRPNODE node;
  GRPTEXTELEMENT* element = font.CreateTextElement(&node, text, 0);
  EXPECT_NE(element, nullptr);
  GRPGL::SetViewportRect(0, 0, COVERW, COVERH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (element)
    Draw(element->GetMesh(), (float)(GRPFILETTF::UNITS * scale), ORIGINX, BASELINE, COVERW, COVERH);
  delete element;
  return GLTESTWINDOW::ReadPixels(0, 0, COVERW, COVERH);
}

// The text drawn from its glyph meshes covers what stb_truetype's own
// rasteriser gives for the same text at the same scale.
TEST_F(TextDrawing, CoverageEqualsTheRasteriser)
{
  const char16_t* TEXT = u"Hamburgefonstiv 0123456789 @%&8B";
  const struct
  {
    std::string path;
    const char* name;
  } faces[] = {
      {std::string(LIBERATION) + "LiberationSans-Regular.ttf", "liberation"},
      {std::string(LIBERATION) + "LiberationSans-Bold.ttf", "liberation-bold"},
      {std::string(DEJAVU) + "DejaVuSans.ttf", "dejavu"},
  };
  COVERTARGET target;
  ASSERT_TRUE(target.IsComplete());

  for (const auto& face : faces)
  {
    COVERFACE loaded(face.path);
    ASSERT_TRUE(loaded.IsLoaded()) << face.name;
    std::vector<uint8_t> drawn = DrawCovered(loaded.font, TEXT, loaded.scale);

    std::vector<PLACED> glyphs =
        PlaceOracle(&loaded.info, loaded.scale, std::u32string(TEXT, TEXT + std::char_traits<char16_t>::length(TEXT)));
    double iou = CompareCoverage(drawn, OracleMask(glyphs), face.name);
    EXPECT_GE(iou, 0.9) << face.name;
    printf("coverage %s: intersection over union %.4f\n", face.name, iou);

    int counters = 0;
    for (const PLACED& g : glyphs)
    {
      if (g.code != u'o' && g.code != u'8' && g.code != u'B')
        continue;
      for (const auto& centre : CounterCentres(g))
      {
        counters++;
        EXPECT_LT(drawn[(size_t)(centre.second * COVERW + centre.first) * 4], 128)
            << face.name << " counter of " << (char)g.code << " at " << centre.first << ", " << centre.second;
      }
    }
    EXPECT_EQ(counters, 7) << face.name; // o: 1, two 8s: 2 each, B: 2
  }
}

// A character past the Basic Multilingual Plane (a surrogate pair) is one
// glyph: the face's own where it has one (DejaVu Sans has U+1F600), one '?'
// where it has none (Liberation Sans), as stb_truetype draws those codes.
TEST_F(TextDrawing, ASurrogatePairIsOneGlyphOrOneQuestionMark)
{
  const char16_t* TEXT = u"A\U0001F600B";
  const struct
  {
    std::string path;
    const char* name;
    std::u32string oracle;
  } faces[] = {
      {std::string(DEJAVU) + "DejaVuSans.ttf", "pair-dejavu", U"A\U0001F600B"},
      {std::string(LIBERATION) + "LiberationSans-Regular.ttf", "pair-liberation", U"A?B"},
  };
  COVERTARGET target;
  ASSERT_TRUE(target.IsComplete());
  for (const auto& face : faces)
  {
    COVERFACE loaded(face.path);
    ASSERT_TRUE(loaded.IsLoaded()) << face.name;
    std::vector<uint8_t> drawn = DrawCovered(loaded.font, TEXT, loaded.scale);
    double iou = CompareCoverage(drawn, OracleMask(PlaceOracle(&loaded.info, loaded.scale, face.oracle)), face.name);
    EXPECT_GE(iou, 0.9) << face.name;
  }
}

// A text box whose value changes between frames: every rebuild deletes the
// glyph elements the scene's passes draw and makes new ones (clean under
// AddressSanitizer).
TEST(TextBoxInScene, RebuiltWhileTheSceneDraws)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPFONT font;
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  {
    GRPSCENE scene;
    ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    GRPTEXTBOX* box = font.CreateTextBoxInScene(&scene, u"Score", 1);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(scene.AddObject(box));
    for (int frame = 0; frame < 6; frame++)
    {
      scene.Render();
      box->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, frame * 11.5, 0);
      if (frame % 2)
        box->Rebuild(false);
    }
    scene.Render();
    EXPECT_EQ(box->GetText()->Compare(u"57.50"), 0);
  }
  GRPOBJECTBUILDER::DelInstance();
}
