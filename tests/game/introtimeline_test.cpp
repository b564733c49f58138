/*
 * Checks the step sequence of the intro with times chosen by the test. The timeline reads no
 * clock: Begin and Update are given the time, and a listener is told of each step that begins and,
 * once, of the end. Update returns true while the current step goes on and false at the update
 * that ends one. The next step counts from the time of that update, not from the planned end of
 * the step before, so the times below drift by a millisecond a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/introtimeline.h"
#include "tests/game/gamerig.h"

using MOPRA::INTROTIMELINE;

namespace
{
// Keeps the resources in the order their steps began, and counts the finishes so that a repeated
// one shows.
class RECORDER : public INTROTIMELINE::LISTENER
{
public:
  std::vector<std::string> begun;
  int finishes = 0;
  void OnStepBegin(const INTROTIMELINE::STEP& step) override { begun.push_back(step.resource); }
  void OnFinished() override { finishes++; }
};
} // namespace

TEST(IntroTimeline, NoStepsFinishesAtTheFirstUpdate)
{
  INTROTIMELINE intro;
  RECORDER recorder;
  // Begin was not called; the first update starts the sequence by itself and finds nothing to
  // play.
  EXPECT_FALSE(intro.Update(AtMs(0), recorder));
  EXPECT_TRUE(intro.IsFinished());
  EXPECT_EQ(recorder.finishes, 1);
  intro.Update(AtMs(10), recorder);
  EXPECT_EQ(recorder.finishes, 1);
}

TEST(IntroTimeline, MinusOneNeverEnds)
{
  INTROTIMELINE intro;
  RECORDER recorder;
  intro.AddStep(-1, INTROTIMELINE::STEP_PAGE, "nivra.html");
  intro.Begin(AtMs(0), recorder);
  EXPECT_FLOAT_EQ(intro.GetFade(), 1.0f);
  // The last time is a year, 31,536,000,000 ms, which does not fit in 32 bits.
  for (long long ms : {0LL, 1LL, 3600000LL, 1000LL * 3600 * 24 * 365})
    EXPECT_TRUE(intro.Update(AtMs(ms), recorder)) << ms;
  EXPECT_EQ(intro.GetIndex(), 0);
  EXPECT_EQ(recorder.finishes, 0);
}

// A step of no duration ends at the first frame at least 1 ms after it
// began; until then a fade counts it as fully elapsed, never 0 / 0.
TEST(IntroTimeline, ZeroEndsAfterOneMillisecond)
{
  INTROTIMELINE intro;
  RECORDER recorder;
  intro.AddStep(0, INTROTIMELINE::STEP_FADE_IN, "a.png");
  intro.AddStep(0, INTROTIMELINE::STEP_FADE_OUT, "b.png");
  intro.Begin(AtMs(100), recorder);
  EXPECT_TRUE(intro.Update(AtMs(100), recorder));
  EXPECT_FALSE(std::isnan(intro.GetFade()));
  EXPECT_FLOAT_EQ(intro.GetFade(), 1.0f);
  EXPECT_FALSE(intro.Update(AtMs(101), recorder));
  EXPECT_EQ(intro.GetIndex(), 1);
  // The second step began at 101 ms, so at that same time it is still running; fully elapsed means
  // 0 for a fade-out.
  EXPECT_TRUE(intro.Update(AtMs(101), recorder));
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.0f);
  EXPECT_FALSE(intro.Update(AtMs(102), recorder));
  EXPECT_EQ(recorder.finishes, 1);
}

TEST(IntroTimeline, FadesFollowTheStepTime)
{
  INTROTIMELINE intro;
  RECORDER recorder;
  intro.AddStep(3000, INTROTIMELINE::STEP_FADE_IN, "logo.png");
  intro.AddStep(2000, INTROTIMELINE::STEP_PAUSE, "");
  intro.AddStep(3000, INTROTIMELINE::STEP_FADE_OUT, "logo.png");
  intro.AddStep(0, INTROTIMELINE::STEP_MUSIC, "music.mp3");
  intro.Begin(AtMs(0), recorder);
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.0f);
  intro.Update(AtMs(1500), recorder);
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.5f);
  intro.Update(AtMs(2990), recorder);
  // 2990 / 3000, just under 1. The update that ends the fade does not round it up to 1, so this is
  // the value the pause has to keep.
  float last = intro.GetFade();
  EXPECT_FALSE(intro.Update(AtMs(3001), recorder)); // starts the pause
  EXPECT_TRUE(intro.Update(AtMs(4000), recorder));
  EXPECT_FLOAT_EQ(intro.GetFade(), last); // the pause keeps the last fade
  EXPECT_FALSE(intro.Update(AtMs(5002), recorder));
  // The fade-out counts from 5002, the update that ended the pause: 1 - 750 / 3000 = 0.75.
  intro.Update(AtMs(5002 + 750), recorder);
  EXPECT_FLOAT_EQ(intro.GetFade(), 0.75f);
  EXPECT_FALSE(intro.Update(AtMs(8003), recorder));
  // The pause is announced like any other step, with its empty resource.
  EXPECT_EQ(recorder.begun, std::vector<std::string>({"logo.png", "", "logo.png", "music.mp3"}));
  EXPECT_EQ(recorder.finishes, 0);
  EXPECT_FALSE(intro.Update(AtMs(8004), recorder));
  EXPECT_EQ(recorder.finishes, 1);
  // After the end the index is one past the last step.
  EXPECT_EQ(intro.GetIndex(), 4);
}
