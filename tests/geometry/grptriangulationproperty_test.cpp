// Ear clipping against the area and containment of its input, and against
// GLU's tessellator as an independent filler: simple shapes, shapes with
// holes, degenerate contours and every printable ASCII glyph of two fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"
#include "outlinehelpers.h"
#include "outlineoracle.h"

using namespace OUTLINEORACLE;

namespace
{
double SignedArea(const RING& r)
{
  double a = 0;
  for (size_t i = 0; i + 3 < r.size() + 2 && i + 2 < r.size(); i += 2)
    a += r[i] * r[i + 3] - r[i + 2] * r[i + 1];
  return a / 2;
}

// Filled area by the convention: clockwise (y up) adds, the other way takes away.
double OutlineArea(const std::vector<RING>& rings)
{
  double a = 0;
  for (const RING& r : rings)
    a -= SignedArea(r);
  return a;
}

bool EvenOdd(const std::vector<RING>& rings, double px, double py)
{
  bool inside = false;
  for (const RING& r : rings)
    for (size_t i = 0; i + 3 < r.size(); i += 2)
    {
      double x0 = r[i], y0 = r[i + 1], x1 = r[i + 2], y1 = r[i + 3];
      if ((y0 > py) != (y1 > py) && px < (x1 - x0) * (py - y0) / (y1 - y0) + x0)
        inside = !inside;
    }
  return inside;
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Segments crossing at a point inside both (touching and overlaps excluded).
bool ProperCrossing(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                    double tolerance)
{
  double d1 = Cross(ax, ay, bx, by, cx, cy), d2 = Cross(ax, ay, bx, by, dx, dy);
  double d3 = Cross(cx, cy, dx, dy, ax, ay), d4 = Cross(cx, cy, dx, dy, bx, by);
  return ((d1 > tolerance && d2 < -tolerance) || (d1 < -tolerance && d2 > tolerance)) &&
         ((d3 > tolerance && d4 < -tolerance) || (d3 < -tolerance && d4 > tolerance));
}

std::vector<TRI> TrianglesOf(GRPMESH* mesh)
{
  std::vector<TRI> tris;
  // Each three indices name a triangle's records (a glyph's corners are
  // shared between its triangles).
  for (int32_t i = 0; mesh && i + 2 < mesh->GetIndexCount(); i += 3)
  {
    TRI t;
    for (int k = 0; k < 3; k++)
    {
      const float* r = mesh->GetVertexData() + (size_t)mesh->GetIndexData()[i + k] * GRPMESH_VERTEX_FLOATS;
      t.x[k] = r[0];
      t.y[k] = r[1];
    }
    tris.push_back(t);
  }
  return tris;
}

// The ear clipper's triangles through the builder: bridge, then mesh.
std::vector<TRI> EarTriangles(GRPSHAPE* flat)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPSHAPE* merged = builder->MergeHoles(flat);
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  GRPELEMENT* element = builder->BuildElement(merged, &ear);
  std::vector<TRI> tris = TrianglesOf(element ? element->GetMesh() : nullptr);
  delete element;
  delete merged;
  return tris;
}

// As the glyph meshes are made (bridged, turned clockwise when the first
// contour is not, each contour clipped), the faces read from the clipper's
// meshes without building their vertex arrays.
std::vector<TRI> GlyphTriangles(GRPSHAPE* flat)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPSHAPE* merged = builder->MergeHoles(flat);
  merged->NormalizeOrientation();
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  std::vector<TRI> tris;
  for (uint32_t i = 0; i < merged->size; i++)
  {
    GRPSHAPE single;
    GRPSPLINE* contour = new GRPSPLINE();
    contour->AppendPoints(merged->data[i]);
    single.AddSpline(contour);
    GRPMESH* mesh = ear.Build(&single);
    for (uint32_t f = 0; mesh && f < mesh->GetFaces()->size; f++)
    {
      const GRPFACE* face = mesh->GetFaces()->data[f];
      TRI t;
      for (int k = 0; k < 3; k++)
      {
        t.x[k] = face->GetPosition(k)->x;
        t.y[k] = face->GetPosition(k)->y;
      }
      tris.push_back(t);
    }
    delete mesh;
  }
  delete merged;
  return tris;
}

double AreaOf(const std::vector<TRI>& tris, bool absolute)
{
  double a = 0;
  for (const TRI& t : tris)
  {
    double s = Cross(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]) / 2;
    a += absolute ? fabs(s) : s;
  }
  return a;
}

RING RingOf(const TRI& t)
{
  return {t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.x[0], t.y[0]};
}

// The area filled by the outline or by the faces but not by both, each by
// the even-odd rule: nil when the faces fill what the outline fills.
double FilledApart(const std::vector<RING>& rings, const std::vector<TRI>& tris)
{
  std::vector<RING> both = rings;
  for (const TRI& t : tris)
    both.push_back(RingOf(t));
  return EvenOddArea(both);
}

// Empty when the faces fill what the outline fills, else the areas.
std::string EvenOddMismatch(const std::vector<RING>& rings, const std::vector<TRI>& tris)
{
  double outline = EvenOddArea(rings), apart = FilledApart(rings, tris);
  if (apart / std::max(outline, 1.0) < 1e-4)
    return "";
  std::vector<RING> faces;
  for (const TRI& t : tris)
    faces.push_back(RingOf(t));
  return "outline " + std::to_string(outline) + ", faces " + std::to_string(EvenOddArea(faces)) + ", apart " +
         std::to_string(apart);
}

// The properties for one outline; expected < 0 takes the outline's own area.
void CheckOutline(const std::string& name, GRPSHAPE* flat, double expected = -1)
{
  std::vector<RING> rings = RingsOf(flat);
  double area = expected >= 0 ? expected : OutlineArea(rings);
  std::vector<TRI> tris = EarTriangles(flat);
  double filled = AreaOf(tris, false);
  double scale = std::max(area, 1.0);
  EXPECT_LT(fabs(filled - area) / scale, 1e-4) << name << ": faces " << filled << ", outline " << area;
  // Contours that overlap, or run the same way one inside another, fill
  // less by the even-odd rule than their signed areas add up to; their
  // faces may overlap and cross the other contours' edges.
  bool plain = expected >= 0 || fabs(EvenOddArea(rings) - area) / scale < 1e-4;

  double extent = 0;
  for (const RING& r : rings)
    for (double v : r)
      extent = std::max(extent, fabs(v));
  double tolerance = 1e-9 * extent * extent;
  int outside = 0, crossings = 0;
  for (const TRI& t : plain ? tris : std::vector<TRI>())
  {
    double area2 = fabs(Cross(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]));
    if (area2 <= tolerance)
      continue;
    double cx = (t.x[0] + t.x[1] + t.x[2]) / 3, cy = (t.y[0] + t.y[1] + t.y[2]) / 3;
    if (!EvenOdd(rings, cx, cy))
      outside++;
    for (int k = 0; k < 3; k++)
      for (const RING& r : rings)
        for (size_t i = 0; i + 3 < r.size(); i += 2)
          if (ProperCrossing(t.x[k], t.y[k], t.x[(k + 1) % 3], t.y[(k + 1) % 3], r[i], r[i + 1], r[i + 2], r[i + 3],
                             tolerance))
            crossings++;
  }
  EXPECT_EQ(outside, 0) << name;
  EXPECT_EQ(crossings, 0) << name;

  if (expected < 0)
  {
    double glu = AreaOf(GluTriangles(rings), true);
    if (plain)
    {
      EXPECT_LT(fabs(glu - filled) / scale, 1e-4) << name << ": GLU " << glu << ", faces " << filled;
    }
    EXPECT_EQ(EvenOddMismatch(rings, tris), "") << name;
  }
}

std::vector<float> Star(int points, float outer, float inner)
{
  std::vector<float> xy;
  for (int i = 0; i < 2 * points; i++)
  {
    double a = M_PI * i / points;
    float r = i % 2 ? inner : outer;
    xy.push_back((float)(r * cos(a)));
    xy.push_back((float)(r * sin(a)));
  }
  return xy;
}

GRPSHAPE* ShapeOf(std::initializer_list<std::vector<float>> contours)
{
  GRPSHAPE* shape = new GRPSHAPE();
  for (const std::vector<float>& xy : contours)
    shape->AddSpline(MakeContour(xy));
  return shape;
}

} // namespace

TEST(GrpTriangulationProperty, Shapes)
{
  struct CASE
  {
    const char* name;
    GRPSHAPE* shape;
  };
  const CASE cases[] = {
    {"square", ShapeOf({Clockwise({0, 0, 0, 1, 1, 1, 1, 0})})},
    {"L", ShapeOf({Clockwise({0, 0, 0, 2, 1, 2, 1, 1, 2, 1, 2, 0})})},
    {"comb", ShapeOf({Clockwise(Comb(6))})},
    {"spiral", ShapeOf({Clockwise(Spiral(3, 24))})},
    {"star", ShapeOf({Clockwise(Star(5, 10, 4))})},
    {"square with a hole",
     ShapeOf({Clockwise({0, 0, 0, 10, 10, 10, 10, 0}), Clockwise({4, 4, 4, 6, 6, 6, 6, 4}, false)})},
    {"square with two holes",
     ShapeOf({Clockwise({0, 0, 0, 10, 10, 10, 10, 0}), Clockwise({1, 1, 1, 4, 4, 4, 4, 1}, false),
              Clockwise({6, 5, 6, 9, 9, 9, 9, 5}, false)})},
    // Holes nearest one corner: their bridges must not cross.
    {"bar with two holes in a row",
     ShapeOf({Clockwise({0, 0, 0, 4, 20, 4, 20, 0}), Clockwise({3, 1, 3, 3, 5, 3, 5, 1}, false),
              Clockwise({8, 1, 8, 3, 10, 3, 10, 1}, false)})},
    {"bar with three holes in a row",
     ShapeOf({Clockwise({0, 0, 0, 4, 20, 4, 20, 0}), Clockwise({3, 1, 3, 3, 5, 3, 5, 1}, false),
              Clockwise({8, 1, 8, 3, 10, 3, 10, 1}, false), Clockwise({13, 1, 13, 3, 15, 3, 15, 1}, false)})},
    // Outer contours that overlap stay apart; a contour running the outer
    // way inside another is no hole.
    {"overlapping squares",
     ShapeOf({Clockwise({0, 0, 0, 4, 4, 4, 4, 0}), Clockwise({3, 1, 3, 6, 6, 6, 6, 1})})},
    {"square over a square", ShapeOf({Clockwise({0, 0, 0, 10, 10, 10, 10, 0}), Clockwise({2, 2, 2, 5, 5, 5, 5, 2})})},
    {"ring with a bar across its hole",
     ShapeOf({Clockwise({0, 0, 0, 10, 10, 10, 10, 0}), Clockwise({2, 2, 2, 8, 8, 8, 8, 2}, false),
              Clockwise({1, 4, 1, 6, 9, 6, 9, 4})})},
    // A hole in an island in a hole, listed before its holders.
    {"nested islands",
     ShapeOf({Clockwise({4, 4, 4, 6, 6, 6, 6, 4}, false), Clockwise({3, 3, 3, 7, 7, 7, 7, 3}),
              Clockwise({1, 1, 1, 9, 9, 9, 9, 1}, false), Clockwise({0, 0, 0, 10, 10, 10, 10, 0})})},
  };
  for (const CASE& c : cases)
  {
    CheckOutline(c.name, c.shape);
    delete c.shape;
  }
  GRPOBJECTBUILDER::DelInstance();
}

namespace
{
// A contour file: "C", then x y pairs closed by repetition.
std::vector<float> ReadContour(const std::string& name)
{
  std::ifstream in(std::string(MOPRA_TEST_DATA) + "/" + name);
  std::string tag;
  in >> tag;
  std::vector<float> xy;
  float v;
  while (tag == "C" && in >> v)
    xy.push_back(v);
  return xy;
}
} // namespace

// An L whose reflex corner lies on the diagonal of the ear at the opposite
// corner (a block element of an oblique font, flattened): that ear is no
// ear, whichever side of the diagonal rounding puts the corner.
TEST(GrpTriangulationProperty, ReflexCornerOnADiagonal)
{
  std::vector<float> xy = ReadContour("contour-l-reflex-on-diagonal.poly");
  ASSERT_EQ(xy.size(), 14u);
  GRPSHAPE* shape = ShapeOf({xy});
  CheckOutline("L", shape);
  // The L's area from its sides, as a textbook sum of two rectangles.
  double area = (xy[2] - xy[0]) * (xy[3] - xy[5]) + (xy[6] - xy[10]) * (xy[5] - xy[9]);
  EXPECT_NEAR(AreaOf(EarTriangles(shape), false), area, 1e-7);
  EXPECT_NEAR(area, 0.0494804, 1e-6);
  delete shape;
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpTriangulationProperty, DegenerateContours)
{
  struct CASE
  {
    const char* name;
    std::vector<float> xy;
    double area;
  };
  const CASE cases[] = {
    {"repeated points", {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0}, 1},
    {"collinear runs", {0, 0, 0, 0.5f, 0, 1, 0.5f, 1, 1, 1, 1, 0.5f, 1, 0, 0.5f, 0, 0, 0}, 1},
    {"two records", {0, 0, 1, 1}, 0},
    {"three records", {0, 0, 1, 1, 0, 0}, 0},
    {"sliver", {0, 0, 5, 0, 10, 0, 0, 0}, 0},
    // Counter-clockwise: no corner is convex for the clipper, nothing is filled.
    {"counter-clockwise square", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 0},
  };
  for (const CASE& c : cases)
  {
    GRPSHAPE* shape = ShapeOf({c.xy});
    CheckOutline(c.name, shape, c.area);
    delete shape;
  }
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpTriangulationProperty, PrintableGlyphs)
{
  const char* fonts[] = {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  for (const char* path : fonts)
  {
    std::vector<unsigned char> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    stbtt_fontinfo font;
    ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << path;
    for (int c = 32; c < 127; c++)
    {
      GRPSHAPE* glyph = GlyphShape(&font, c);
      GRPSHAPE* flat = builder->FlattenShape(glyph, 3);
      CheckOutline(std::string(path) + " '" + (char)c + "'", flat);
      delete flat;
      delete glyph;
    }
  }
  GRPOBJECTBUILDER::DelInstance();
}

namespace
{
// Every glyph of the fonts the project's dependencies install, and the
// game's own font (a copy of Liberation Sans made by the build).
std::string GameFont()
{
  // The sources' root is three levels above this folder's data.
  return std::string(MOPRA_TEST_DATA) + "/../../../resources/fonts/arial.ttf";
}

// Fonts judged by the even-odd rule, and those whose contours overlap,
// judged by TrueType's non-zero rule.
struct FONTCASE
{
  const char* name;
  bool nonZero;
};

const FONTCASE FONTS[] = {
  {"dejavu/DejaVuSans.ttf", false},
  {"dejavu/DejaVuSans-Bold.ttf", false},
  {"dejavu/DejaVuSansMono.ttf", false},
  {"dejavu/DejaVuSansMono-Bold.ttf", false},
  {"dejavu/DejaVuSerif.ttf", false},
  {"dejavu/DejaVuSerif-Bold.ttf", false},
  {"dejavu/DejaVuSans-Oblique.ttf", true},
  {"dejavu/DejaVuSans-BoldOblique.ttf", true},
  {"dejavu/DejaVuSansMono-Oblique.ttf", true},
  {"dejavu/DejaVuSansMono-BoldOblique.ttf", true},
  {"liberation/LiberationMono-Bold.ttf", false},
  {"liberation/LiberationMono-BoldItalic.ttf", false},
  {"liberation/LiberationMono-Italic.ttf", false},
  {"liberation/LiberationMono-Regular.ttf", false},
  {"liberation/LiberationSans-Bold.ttf", false},
  {"liberation/LiberationSans-BoldItalic.ttf", false},
  {"liberation/LiberationSans-Italic.ttf", false},
  {"liberation/LiberationSans-Regular.ttf", false},
  {"liberation/LiberationSansNarrow-Bold.ttf", false},
  {"liberation/LiberationSansNarrow-BoldItalic.ttf", false},
  {"liberation/LiberationSansNarrow-Italic.ttf", false},
  {"liberation/LiberationSansNarrow-Regular.ttf", false},
  {"liberation/LiberationSerif-Bold.ttf", false},
  {"liberation/LiberationSerif-BoldItalic.ttf", false},
  {"liberation/LiberationSerif-Italic.ttf", false},
  {"liberation/LiberationSerif-Regular.ttf", false},
  {"arial.ttf", false},
};

std::string FontPath(const std::string& name)
{
  return name == "arial.ttf" ? GameFont() : "/usr/share/fonts/truetype/" + name;
}

// The area filled by the outline (non-zero rule) or by the faces but not
// by both: each region is had as disjoint triangles, whose even-odd union
// is then the difference.
double NonZeroApart(const std::vector<RING>& rings, const std::vector<TRI>& tris)
{
  std::vector<RING> faces;
  for (const TRI& t : tris)
  {
    // Each face counter-clockwise: the union is where the count is positive.
    bool turned = Cross(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]) < 0;
    faces.push_back(turned ? RING{t.x[0], t.y[0], t.x[2], t.y[2], t.x[1], t.y[1], t.x[0], t.y[0]} : RingOf(t));
  }
  std::vector<RING> both;
  for (const TRI& t : GluTriangles(rings, GLU_TESS_WINDING_NONZERO))
    both.push_back(RingOf(t));
  for (const TRI& t : GluTriangles(faces, GLU_TESS_WINDING_POSITIVE))
    both.push_back(RingOf(t));
  return EvenOddArea(both);
}

// The faces against the outline by the font's rule. The even-odd fill lies
// within the non-zero one: where their areas agree no contours overlap and
// the cheaper even-odd comparison judges alike.
double ApartByRule(const std::vector<RING>& rings, const std::vector<TRI>& tris, bool nonZero, double scale)
{
  bool overlap = nonZero && (AreaOf(GluTriangles(rings, GLU_TESS_WINDING_NONZERO), true) - EvenOddArea(rings)) /
                                    scale >= 1e-6;
  return overlap ? NonZeroApart(rings, tris) : FilledApart(rings, tris);
}

class GrpTriangulationFonts : public testing::TestWithParam<FONTCASE>
{
};
} // namespace

// The game's glyph meshes of letters whose contours overlap (the cedilla and
// the ring reach into the letter) fill what their outlines fill.
TEST(GrpTriangulationProperty, GameFontLettersWithOverlappingContours)
{
  std::vector<unsigned char> bytes = ReadFile(GameFont().c_str());
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  for (uint32_t code : {0xC7u, 0xE7u, 0xC5u})
  {
    GRPELEMENT* glyph = font.CreateGlyphElement(code);
    ASSERT_NE(glyph, nullptr) << code;
    EXPECT_GT(glyph->GetMesh()->GetVertexCount(), 0) << code;
    GRPSHAPE* flat = builder->FlattenShape(font.GetGlyphShape(code), 3);
    EXPECT_EQ(EvenOddMismatch(RingsOf(flat), TrianglesOf(glyph->GetMesh())), "") << code;
    delete flat;
    delete glyph;
  }
  GRPOBJECTBUILDER::DelInstance();
}

// Flattened as the glyph meshes are (3 steps per curve): the faces fill what
// the outline fills by the font's rule, and a glyph with ink has faces.
TEST_P(GrpTriangulationFonts, EveryGlyphFillsItsOutline)
{
  const char* name = GetParam().name;
  std::vector<unsigned char> bytes = ReadFile(FontPath(name).c_str());
  ASSERT_FALSE(bytes.empty()) << name;
  stbtt_fontinfo font;
  ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << name;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  int wrong = 0, inked = 0;
  for (int g = 0; g < font.numGlyphs; g++)
  {
    // In the units the glyph reader gives.
    GRPSHAPE* glyph = GlyphShapeOfIndex(&font, g, (float)GRPFILETTF::UNITS);
    GRPSHAPE* flat = builder->FlattenShape(glyph, 3);
    std::vector<RING> rings = RingsOf(flat);
    std::vector<TRI> tris = GlyphTriangles(flat);
    // One tessellation a glyph: without faces what lies apart is the ink.
    double scale = 1.0 / (GRPFILETTF::UNITS * GRPFILETTF::UNITS);
    for (uint32_t i = 0; i < flat->size; i++)
      scale += fabs(SignedArea(rings[i]));
    double apart = ApartByRule(rings, tris, GetParam().nonZero, scale);
    if (apart / scale >= 1e-4 && ++wrong <= 10)
      ADD_FAILURE() << name << " glyph " << g << ": apart " << apart << ", " << EvenOddMismatch(rings, tris) << ", "
                    << tris.size() << " faces";
    inked += !tris.empty();
    delete flat;
    delete glyph;
  }
  EXPECT_EQ(wrong, 0) << name << ": of " << font.numGlyphs << " glyphs, " << inked << " with faces";
  GRPOBJECTBUILDER::DelInstance();
}

INSTANTIATE_TEST_SUITE_P(Installed, GrpTriangulationFonts, testing::ValuesIn(FONTS),
                         [](const testing::TestParamInfo<FONTCASE>& info) {
                           std::string name = info.param.name;
                           name = name.substr(name.find('/') + 1);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (!isalnum((unsigned char)c))
                               c = '_';
                           return name;
                         });
