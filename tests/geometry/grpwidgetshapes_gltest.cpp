// The widget shapes drawn for real: a filled rounded rectangle and a border
// cover the pixels a mask rasterised here from the same outline gives them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmesh.h"
#include "tests/geometry/whiteprogram.h"
#include "tests/support/gltestwindow.h"

namespace
{
// Where the shapes stand in the window (pixels, y up).
const float LEFT = 40, BOTTOM = 70, WIDTH = 170, HEIGHT = 110, RADIUS = 24;

// The rounded outline, finely sampled: straight edges and
// quadratic corners with the sharp corner as control point.
std::vector<double> ExactOutline(double w, double h, double r)
{
  std::vector<double> xy;
  auto corner = [&xy](double sx, double sy, double ex, double ey, double cx, double cy) {
    for (int i = 0; i <= 200; i++)
    {
      double t = i / 200.0, a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
      xy.push_back(a * sx + b * cx + c * ex);
      xy.push_back(a * sy + b * cy + c * ey);
    }
  };
  corner(w, r, w - r, 0, w, 0);
  corner(r, 0, 0, r, 0, 0);
  corner(0, h - r, r, h, 0, h);
  corner(w - r, h, w, h - r, w, h);
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  return xy;
}

bool Inside(const std::vector<double>& xy, double px, double py)
{
  bool inside = false;
  for (size_t i = 0; i + 3 < xy.size(); i += 2)
    if ((xy[i + 1] > py) != (xy[i + 3] > py) &&
        px < (xy[i + 2] - xy[i]) * (py - xy[i + 1]) / (xy[i + 3] - xy[i + 1]) + xy[i])
      inside = !inside;
  return inside;
}

double DistanceToOutline(const std::vector<double>& xy, double px, double py)
{
  double best = 1e30;
  for (size_t i = 0; i + 3 < xy.size(); i += 2)
  {
    double ax = xy[i], ay = xy[i + 1], dx = xy[i + 2] - ax, dy = xy[i + 3] - ay;
    double len = dx * dx + dy * dy;
    double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = ax + t * dx - px, ey = ay + t * dy - py;
    best = std::min(best, sqrt(ex * ex + ey * ey));
  }
  return best;
}

class WidgetShapes : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    const char* vertex = "#version 120\n"
                         "attribute vec3 position;\n"
                         "uniform vec2 offset;\n"
                         "void main() { gl_Position = vec4((position.xy + offset) / 128.0 - 1.0, 0.0, 1.0); }\n";
    program = MakeWhiteProgram(vertex);
    ASSERT_NE(program, 0u);
  }
  void TearDown() override
  {
    DeleteWhiteProgram(program);
    GRPOBJECTBUILDER::DelInstance();
  }

  // The element's triangles, one vertex record per corner.
  void Draw(GRPELEMENT* element)
  {
    GRPMESH* mesh = element->GetMesh();
    // Through the GL layer, so that its cache stays true.
    uint32_t buffer = 0;
    GRPGL::GenBuffer(&buffer);
    GRPGL::BindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)mesh->GetVertexCount() * GRPMESH_VERTEX_BYTES, mesh->GetVertexData(),
                 GL_STATIC_DRAW);
    GRPGL::UseProgram(program);
    glUniform2f(glGetUniformLocation(program, "offset"), LEFT, BOTTOM);
    GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, GRPMESH_VERTEX_BYTES, 0);
    glDrawArrays(GL_TRIANGLES, 0, mesh->GetVertexCount());
    GRPGL::DisableVertexAttrib(0);
    GRPGL::DeleteBuffer(&buffer);
    GRPGL::UseProgram(0);
  }

  // Pixels the mask says are covered (2) or empty (0) must read so; pixels
  // within a pixel of an edge of the mask (1) are not judged.
  void Compare(const std::vector<int>& mask, const char* picture)
  {
    std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    int missing = 0, stray = 0, covered = 0;
    for (int i = 0; i < GLTESTWINDOW::WIDTH * GLTESTWINDOW::HEIGHT; i++)
    {
      bool lit = pixels[(size_t)i * 4] > 128;
      covered += lit;
      if (mask[(size_t)i] == 2 && !lit)
        missing++;
      if (mask[(size_t)i] == 0 && lit)
        stray++;
    }
    EXPECT_GT(covered, 0) << picture;
    EXPECT_EQ(missing, 0) << picture;
    EXPECT_EQ(stray, 0) << picture;
    GLTESTWINDOW::WritePNG(TestOutPath(picture));
  }

  // The mask of every pixel from its centre's distance to the outline and
  // whether it lies inside.
  template <typename RULE>
  static std::vector<int> Mask(RULE rule)
  {
    std::vector<double> outline = ExactOutline(WIDTH, HEIGHT, RADIUS);
    std::vector<int> mask((size_t)GLTESTWINDOW::WIDTH * GLTESTWINDOW::HEIGHT);
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      {
        double px = x + 0.5 - LEFT, py = y + 0.5 - BOTTOM;
        mask[(size_t)(y * GLTESTWINDOW::WIDTH + x)] =
            rule(DistanceToOutline(outline, px, py), Inside(outline, px, py));
      }
    return mask;
  }

  GLuint program = 0;
};
} // namespace

TEST_F(WidgetShapes, FilledRoundedRectangleCoversItsOutline)
{
  GRPELEMENT* element = GRPOBJECTBUILDER::GetInstance()->CreateRoundedRectangle(WIDTH, HEIGHT, RADIUS, 1, 1, 0, 0);
  ASSERT_NE(element, nullptr);
  Draw(element);
  delete element;

  Compare(Mask([](double d, bool inside) { return d < 1.0 ? 1 : (inside ? 2 : 0); }), "rounded-rectangle.png");
}

TEST_F(WidgetShapes, BorderCoversTheBandOutsideItsOutline)
{
  const float stroke = 6;
  GRPELEMENT* element =
      GRPOBJECTBUILDER::GetInstance()->CreateRoundedRectangleBorder(WIDTH, HEIGHT, RADIUS, stroke, 15, 1, 1, 0, 0);
  ASSERT_NE(element, nullptr);
  Draw(element);
  delete element;

  auto band = [stroke](double d, bool inside) {
    if (d < 1.0 || (!inside && fabs(d - stroke) < 1.0))
      return 1;
    return !inside && d < stroke ? 2 : 0;
  };
  Compare(Mask(band), "rounded-rectangle-border.png");
}
