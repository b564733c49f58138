// Ear clipping against the area and containment of its input, and against
// GLU's tessellator as an independent filler: simple shapes, shapes with
// holes, degenerate contours and every printable ASCII glyph of two fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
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

// The ear clipper's triangles through the builder: bridge, then mesh.
std::vector<TRI> EarTriangles(GRPSHAPE* flat)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPSHAPE* merged = builder->MergeHoles(flat);
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(builder);
  GRPELEMENT* element = builder->BuildElement(merged, &ear);
  std::vector<TRI> tris;
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  for (int32_t v = 0; mesh && v + 2 < mesh->GetVertexCount(); v += 3)
  {
    TRI t;
    for (int k = 0; k < 3; k++)
    {
      const float* r = mesh->GetVertexData() + (size_t)(v + k) * GRPMESH_VERTEX_FLOATS;
      t.x[k] = r[0];
      t.y[k] = r[1];
    }
    tris.push_back(t);
  }
  delete element;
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

// The properties for one outline; expected < 0 takes the outline's own area.
void CheckOutline(const std::string& name, GRPSHAPE* flat, double expected = -1)
{
  std::vector<RING> rings = RingsOf(flat);
  double area = expected >= 0 ? expected : OutlineArea(rings);
  std::vector<TRI> tris = EarTriangles(flat);
  double filled = AreaOf(tris, false);
  double scale = std::max(area, 1.0);
  EXPECT_LT(fabs(filled - area) / scale, 1e-4) << name << ": faces " << filled << ", outline " << area;

  double extent = 0;
  for (const RING& r : rings)
    for (double v : r)
      extent = std::max(extent, fabs(v));
  double tolerance = 1e-9 * extent * extent;
  int outside = 0, crossings = 0;
  for (const TRI& t : tris)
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
    EXPECT_LT(fabs(glu - filled) / scale, 1e-4) << name << ": GLU " << glu << ", faces " << filled;
  }
}

// Clockwise (y up) whatever the order given.
std::vector<float> Clockwise(std::vector<float> xy, bool clockwise = true)
{
  double a = 0;
  size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; i++)
    a += (double)xy[2 * i] * xy[2 * ((i + 1) % n) + 1] - (double)xy[2 * ((i + 1) % n)] * xy[2 * i + 1];
  if ((a > 0) == clockwise)
    for (size_t i = 0, j = n - 1; i < j; i++, j--)
      std::swap(xy[2 * i], xy[2 * j]), std::swap(xy[2 * i + 1], xy[2 * j + 1]);
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  return xy;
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

std::vector<float> Comb(int teeth)
{
  std::vector<float> xy = {0, 0, (float)(2 * teeth), 0};
  for (int i = teeth - 1; i >= 0; i--)
    xy.insert(xy.end(), {(float)(2 * i + 1), 5, (float)(2 * i + 1), 1, (float)(2 * i), 1, (float)(2 * i), 5});
  // ... closing at (0, 5) back down to (0, 0)
  xy.resize(xy.size() - 2);
  xy.insert(xy.end(), {0, 5});
  return xy;
}

std::vector<float> Spiral(int turns, int steps)
{
  std::vector<float> outer, inner;
  for (int i = 0; i <= turns * steps; i++)
  {
    double a = 2 * M_PI * i / steps, r = 1 + a;
    outer.insert(outer.end(), {(float)((r + 0.5) * cos(a)), (float)((r + 0.5) * sin(a))});
    inner.insert(inner.end(), {(float)(r * cos(a)), (float)(r * sin(a))});
  }
  for (size_t i = inner.size(); i >= 2; i -= 2)
    outer.insert(outer.end(), {inner[i - 2], inner[i - 1]});
  return outer;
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
  };
  for (const CASE& c : cases)
  {
    CheckOutline(c.name, c.shape);
    delete c.shape;
  }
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
