// One frame of a score counter drawn for real: its two texts (Liberation
// Sans) in white, saved as a PNG under the build folder.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "behaviourrig.h"
#include "geometry/grpfont.h"
#include "geometry/grptextelement.h"
#include "graphics/grpnode.h"
#include "platform/moprafactory.h"
#include "scenexml/aiscore.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/geometry/whiteprogram.h"
#include "tests/support/gltestwindow.h"

namespace
{
// White pixels in the columns [left, right) of the back buffer.
int Ink(int left, int right)
{
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  int count = 0;
  for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    for (int x = left; x < right; x++)
      count += pixels[((size_t)y * GLTESTWINDOW::WIDTH + x) * 4] > 128;
  return count;
}
class ScoreDrawing : public GLTEST
{
protected:
  // The behaviours ask the platform for its sound manager, made without
  // sound here: the platform's factories go with the test.
  void TearDown() override { MOPRA::FACTORY::DelInstance(); }
};
} // namespace

TEST_F(ScoreDrawing, ScoreFrameShowsBothTexts)
{
  GRPFONT font;
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  GRPNODE node;
  std::unique_ptr<GRPTEXTELEMENT> whole(font.CreateTextElement(&node, u"-", 0));
  std::unique_ptr<GRPTEXTELEMENT> digits(font.CreateTextElement(&node, u"-", 0));
  BEHAVIOURRIG rig;
  AI::SCORE* score = new AI::SCORE();
  score->SetObject(&rig.object);
  HANDTIMER* clock = new HANDTIMER();
  score->SetTimer(clock);
  rig.logic->AddController(score);
  score->SetText(whole.get());
  score->SetDigitsText(digits.get());
  score->SetTarget(12345);
  // Rolls up frame by frame along its curve until it shows the total.
  for (int frame = 0; frame < 1000 && score->GetValue() != 12345; frame++)
  {
    clock->now += 100000;
    rig.logic->Update(nullptr);
  }
  ASSERT_EQ(score->GetValue(), 12345);
  EXPECT_EQ(whole->GetText()->Compare(u"12"), 0);
  EXPECT_EQ(digits->GetText()->Compare(u"345"), 0);

  GLuint program = MakeWhiteMeshProgram();
  ASSERT_NE(program, 0u);
  // "12" on the left half, "345" on the right half, each 100 pixels wide.
  for (auto [text, left] : {std::pair<GRPTEXTELEMENT*, float>{whole.get(), 14.0f}, {digits.get(), 142.0f}})
  {
    const GRPBB* box = text->GetBoundingBox();
    float scale = 100.0f / (box->max.x - box->min.x);
    DrawMeshWhite(program, text->GetMesh(), scale, left - box->min.x * scale,
                  128.0f - (box->min.y + box->max.y) * 0.5f * scale, GLTESTWINDOW::WIDTH,
                  GLTESTWINDOW::HEIGHT);
  }
  glDeleteProgram(program);
  EXPECT_TRUE(GLTESTWINDOW::WritePNG(TestOutPath("score-frame.png")));
  EXPECT_GT(Ink(0, 128), 200);
  EXPECT_GT(Ink(128, 256), 300);
}
