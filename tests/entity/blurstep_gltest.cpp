// The bloom's blur passes on a target wider than high: nine taps one texel
// apart along their own axis, Gaussian weighted.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopraframebufferprograms.h"
#include "entity/mopramesh.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"

using BlurStepGL = ENTITYGLTEST;

// One texel of 4.0 at (100, 60) in a 256 x 128 picture, blurred into the
// window's lower half: along the pass's axis the pixel k texels off draws
// 4 x weight(k), up to four; across it nothing.
TEST_F(BlurStepGL, EachPassStepsOneTexelAlongItsAxis)
{
  const int w = 256, h = 128, cx = 100, cy = 60;
  const float value = 4.0f;
  const double weights[5] = {0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162};
  std::vector<float> pixels((size_t)w * h * 3, 0.0f);
  for (int c = 0; c < 3; c++)
    pixels[((size_t)cy * w + cx) * 3 + c] = value;
  const uint32_t picture = GRPGL::CreateTextureRGB16F(w, h, pixels.data());
  GRPGL::SetDepthTest(false);
  GRPGL::PushViewport(0, 0, w, h);
  for (const char* name : {"hblur", "vblur"})
  {
    SCOPED_TRACE(name);
    const bool horizontal = std::string(name) == "hblur";
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT);
    MOPRA::PROGRAM* program = MOPRA::FRAMEBUFFERPROGRAMS::Get(name);
    ASSERT_NE(program, nullptr);
    program->Use();
    GRPGL::BindTexture(0, GL_TEXTURE_2D, picture);
    MOPRA::MESH::GetScreenPlane()->Draw();
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("blurstep_") + name + ".png"));
    for (int k = -6; k <= 6; k++)
    {
      const double along = std::abs(k) <= 4 ? value * weights[std::abs(k)] : 0.0;
      uint8_t p[4], q[4];
      GLTESTWINDOW::ReadPixel(horizontal ? cx + k : cx, horizontal ? cy : cy + k, p);
      GLTESTWINDOW::ReadPixel(horizontal ? cx : cx + k, horizontal ? cy + k : cy, q);
      EXPECT_NEAR(p[0], std::min(along, 1.0) * 255, 2) << k << " along";
      if (k != 0)
      {
        EXPECT_EQ(q[0], 0) << k << " across";
      }
    }
  }
  GRPGL::PopViewport();
}
