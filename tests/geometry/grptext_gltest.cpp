// 3D text drawn for real: a word made by the font's text factory is drawn
// white on black in window pixels and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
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
    const char* vertex = "#version 120\n"
                         "attribute vec3 position;\n"
                         "uniform vec2 offset;\n"
                         "uniform float scale;\n"
                         "void main() { gl_Position = vec4((position.xy * scale + offset) / 128.0 - 1.0, 0.0, 1.0); }\n";
    program = MakeWhiteProgram(vertex);
    ASSERT_NE(program, 0u);
  }
  void TearDown() override
  {
    glUseProgram(0);
    glDeleteProgram(program);
    GRPOBJECTBUILDER::DelInstance();
  }

  // The mesh's indexed triangles, positions mapped to pixels by scale and offset.
  void Draw(GRPMESH* mesh, float scale, float x, float y)
  {
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)mesh->GetVertexCount() * GRPMESH_VERTEX_BYTES, mesh->GetVertexData(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)mesh->GetIndexCount() * 4, mesh->GetIndexData(), GL_STATIC_DRAW);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "offset"), x, y);
    glUniform1f(glGetUniformLocation(program, "scale"), scale);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GRPMESH_VERTEX_BYTES, nullptr);
    glDrawElements(GL_TRIANGLES, mesh->GetIndexCount(), GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glUseProgram(0);
  }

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
