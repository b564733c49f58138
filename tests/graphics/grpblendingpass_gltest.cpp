// The blending pass: transparent elements taken from the main pass, and
// given back when the pass stops drawing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class BLENDINGGL : public CHECKEDRENDERER, public testing::WithParamInterface<const char*>
{
protected:
  static std::vector<uint8_t> Window()
  {
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }
};
} // namespace

// A half-transparent red square before a green one: the blending pass takes
// it and gives it a blending program; deleted, or switched off, the pass
// leaves the square drawn as in the scene without it, with its own program;
// switched on again it takes the square anew.
TEST_P(BLENDINGGL, StoppedThePassGivesTheElementsBack)
{
  const std::string way = GetParam();
  AddSquare(scene->GetMainPass(), 0.5f, 0.0f, -1.0f, GREEN);
  GRPELEMENT* glass = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GRPCOLOR(1.0f, 0.0f, 0.0f, 0.5f), u"DOTDiff");
  glass->SetTransparent(true);
  GRPSHADERPROGRAM* own = glass->GetProgram();
  Frame();
  const std::vector<uint8_t> without = Window();

  GRPPASS* pass = AddTypedPass("blending", 200);
  Frame();
  EXPECT_TRUE(pass->GetDrawList()->Contains(glass));
  EXPECT_NE(glass->GetProgram(), own);
  if (way == "deleted")
    delete pass;
  else
    pass->SetEnabled(false);
  for (int frame = 0; frame < 2; frame++)
  {
    Frame(frame ? ("blending_stopped_" + way + ".png").c_str() : nullptr);
    EXPECT_EQ(glass->GetProgram(), own) << "frame " << frame;
    EXPECT_TRUE(Window() == without) << "frame " << frame;
  }
  if (way == "deleted")
    return;
  pass->SetEnabled(true);
  Frame();
  EXPECT_TRUE(pass->GetDrawList()->Contains(glass));
  EXPECT_FALSE(scene->GetMainPass()->GetDrawList()->Contains(glass));
  EXPECT_EQ(glass->GetProgram(), GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
}

INSTANTIATE_TEST_SUITE_P(Ways, BLENDINGGL, testing::Values("deleted", "switchedOff"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
