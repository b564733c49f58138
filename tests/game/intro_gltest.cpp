// The intro entity: its steps, materials, the fade it hands to "intro" and
// the end of the sequence.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpobserver.h"
#include "game/intro.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/game/gamerig.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testfolder.h"

namespace
{
class COUNTER : public GRPOBSERVER
{
public:
  int finished = 0;
  // Counts event 28 only when its sender has subject type 40; other events are accepted without
  // being counted.
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event == 28 && subject && subject->GetSubjectType() == 40)
      finished++;
    return true;
  }
};

class INTROTEST : public GLTEST
{
protected:
  // The programs are registered once for the suite, before a test's intro asks for the one named
  // "intro".
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
  // The intros are locals of the test bodies, so they are gone before the cache that holds their
  // materials is deleted.
  void TearDown() override { MOPRA::TEXTURECACHE::DelInstance(); }

  // Reads the value back from the GL program, which shows that the fade reached the shader and not
  // just the intro's own field. If the uniform is not found, GL leaves the -1 in place and the
  // comparison fails.
  static float FadeUniform(MOPRA::INTRO& intro)
  {
    MOPRA::PROGRAM* program = intro.GetProgram();
    float value = -1.0f;
    glGetUniformfv((GLuint)program->GetID(), program->GetUniformLocation("fade"), &value);
    return value;
  }
};
} // namespace

TEST_F(INTROTEST, NoStepsSendsFinishedAtTheFirstUpdate)
{
  COUNTER counter;
  MOPRA::INTRO intro;
  counter.Subscribe(&intro);
  intro.Update();
  EXPECT_EQ(counter.finished, 1);
  // A second update must not send the event again.
  intro.Update();
  EXPECT_EQ(counter.finished, 1);
}

TEST_F(INTROTEST, PictureStepsFadeThroughTheIntroProgram)
{
  TESTFOLDER folder;
  SETCLOCK clock;
  COUNTER counter;
  MOPRA::INTRO intro;
  intro.SetClock(&clock);
  // A step of no duration, so it is over at the first update 1 ms later.
  intro.AddStep(0, 7, "poweron.mp3");
  intro.AddStep(1000, 1, "logo.png");
  intro.AddStep(1000, 2, "logo.png");
  counter.Subscribe(&intro);
  intro.Update();
  ASSERT_TRUE(intro.GetProgram());
  EXPECT_EQ(intro.GetProgram()->GetName(), "intro");
  EXPECT_EQ(intro.GetMesh(), MOPRA::MESH::GetScreenPlane());
  // The picture's material is in the cache already, though the sound step is still the current
  // one.
  MOPRA::MATERIAL* logo = MOPRA::TEXTURECACHE::GetInstance()->FindMaterial("logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(intro.GetMaterial(), nullptr); // the sound step comes first
  EXPECT_FLOAT_EQ(FadeUniform(intro), 0.0f); // black until the first fade

  clock.now = AtMs(1);
  intro.Update(); // the sound step ends
  EXPECT_EQ(intro.GetMaterial(), logo);
  // The fade-in began at 1 ms, so 500 of its 1000 ms have passed.
  clock.now = AtMs(501);
  intro.Update();
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.5f);
  EXPECT_FLOAT_EQ(FadeUniform(intro), 0.5f);
  intro.Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("intro-fade-half.png"));

  clock.now = AtMs(1002);
  intro.Update();
  // The fade-in ended at the update at 1002 ms and the fade-out began there: 250 ms later the fade
  // is 1 - 250 / 1000 = 0.75.
  clock.now = AtMs(1252);
  intro.Update();
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.75f);
  // 1001 ms into the last step, which ends it and the sequence.
  clock.now = AtMs(2003);
  intro.Update();
  EXPECT_EQ(counter.finished, 1);
}
