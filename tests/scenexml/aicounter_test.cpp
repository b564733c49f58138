// Value counters stepped on a hand clock; their texts in real text elements
// of Liberation Sans.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "behaviourrig.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpfont.h"
#include "geometry/grptextelement.h"
#include "graphics/grpnode.h"
#include "scenexml/aiinterpolator.h"
#include "scenexml/aiscore.h"
#include "scenexml/aitimer.h"
#include "tests/geometry/fonthelpers.h"

using namespace AI;

namespace
{
// A counter of the rig's logic on a clock of its own.
template <class COUNTER>
struct COUNTERRIG : BEHAVIOURRIG
{
  template <class... ARGS>
  explicit COUNTERRIG(ARGS... args) : counter(new COUNTER(args...))
  {
    counter->SetObject(&object);
    counter->SetTimer(clock = new HANDTIMER());
    clock->now = 5000000;
    counter->GetTimer()->Reset();
    logic->AddController(counter);
  }
  // Moves the counter's clock and steps it; the events it sent.
  std::vector<int> Tick(double milliseconds)
  {
    log.heard.clear();
    clock->now += (uint64_t)(milliseconds * 1000.0);
    last = counter->Update();
    return log.From(counter);
  }
  COUNTER* counter;
  HANDTIMER* clock;
  bool last = false;
};

std::string Text(GRPTEXTCONTAINER* text)
{
  std::string out;
  for (const char16_t* c = text->GetText()->Get(); *c; c++)
    out += (char)*c;
  return out;
}

struct FONTRIG
{
  FONTRIG()
  {
    std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
    loaded = font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf");
  }
  GRPTEXTELEMENT* Make() { return font.CreateTextElement(&node, u"-", 0); }
  GRPFONT font;
  GRPNODE node;
  bool loaded = false;
};
} // namespace

TEST(AiCounter, LinearRiseReachesTheMaximumWithItsEvents)
{
  COUNTERRIG<INTERPOLATOR> rig(INTERPOLATOR_CURVE);
  rig.counter->SetMaximum(10);
  rig.counter->SetTarget(10);
  EXPECT_EQ(rig.Tick(100), (std::vector<int>{EVENT_VALUE_CHANGED}));
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 6.75f);
  EXPECT_EQ(rig.Tick(100),
            (std::vector<int>{EVENT_TARGET_REACHED, EVENT_MAXIMUM_REACHED, EVENT_VALUE_CHANGED}));
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 10.0f);
  // At the target nothing moves; the change mark of SetTarget is answered
  // once, then the step answers false.
  EXPECT_TRUE(rig.Tick(100).empty());
  EXPECT_TRUE(rig.last);
  EXPECT_TRUE(rig.Tick(100).empty());
  EXPECT_FALSE(rig.last);
  // Steps of 16 ms still move the value (tenths of a second as a float).
  rig.counter->SetTarget(0);
  rig.counter->SetValue(0);
  rig.counter->SetTarget(5);
  rig.Tick(16);
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 0.16f * 6.75f);
}

// Each case steps one counter from value towards target a number of times
// by ms milliseconds.
TEST(AiCounter, ModesCurvesAndLimits)
{
  struct CASE
  {
    const char* name;
    int mode, curve, direction;
    float value, target, speed;
    int steps;
    double ms;
    float expected;
    int reached; // events 20 over all steps
  } cases[] = {
      // Falling moves by t x speed as rising does: 5 x 0.675 and 6.75.
      {"linear falling by parts of a unit", INTERPOLATOR_CURVE, CURVE_LINEAR, 0, 5, 0, 6.75f, 5, 10, 1.625f, 0},
      {"linear falling by t x speed", INTERPOLATOR_CURVE, CURVE_LINEAR, 0, 20, 0, 6.75f, 1, 100, 13.25f, 0},
      // 20 frames of 25 ms at 2 units per tenth of a second: 10 units.
      {"linear falling at 40 frames a second", INTERPOLATOR_CURVE, CURVE_LINEAR, 0, 20, 0, 2, 20, 25, 10, 0},
      {"exponential small steps end on the target", INTERPOLATOR_CURVE, CURVE_EXPONENTIAL, 0, 0, 3, 6.75f,
       200, 100, 3, 0},
      {"exponential falls", INTERPOLATOR_CURVE, CURVE_EXPONENTIAL, 0, 100, 0, 50, 1, 100, 50, 0},
      {"unknown curve holds", INTERPOLATOR_CURVE, 7, 0, 1, 9, 6.75f, 3, 100, 1, 0},
      {"direction 1 takes a lower target at once", INTERPOLATOR_CURVE, CURVE_LINEAR, 1, 10, 4, 1, 1, 100, 4, 0},
      {"direction 2 takes a higher target at once", INTERPOLATOR_CURVE, CURVE_LINEAR, 2, 1, 9, 1, 1, 100, 9, 0},
      {"mode 1 at once", INTERPOLATOR_AT_ONCE, CURVE_LINEAR, 0, 1, 9, 1, 1, 100, 9, 0},
      {"mode 2 follows downwards", INTERPOLATOR_DOWNWARDS, CURVE_LINEAR, 0, 5, 3, 1, 1, 100, 3, 0},
      {"mode 2 ignores a higher target", INTERPOLATOR_DOWNWARDS, CURVE_LINEAR, 0, 5, 8, 1, 1, 100, 5, 0},
      {"mode 2 stops at 0", INTERPOLATOR_DOWNWARDS, CURVE_LINEAR, 0, 5, -3, 1, 1, 100, 0, 0},
      {"linear rise reached once", INTERPOLATOR_CURVE, CURVE_LINEAR, 0, 0, 2, 6.75f, 3, 100, 2, 1},
  };
  for (const CASE& c : cases)
  {
    COUNTERRIG<INTERPOLATOR> rig(c.mode);
    rig.counter->SetCurve(c.curve);
    rig.counter->SetDirection(c.direction);
    rig.counter->SetSpeed(c.speed);
    rig.counter->SetValue(c.value);
    rig.counter->SetTarget(c.target);
    int reached = 0;
    for (int i = 0; i < c.steps; i++)
      for (int event : rig.Tick(c.ms))
        reached += event == EVENT_TARGET_REACHED;
    EXPECT_FLOAT_EQ(rig.counter->GetValue(), c.expected) << c.name;
    EXPECT_EQ(reached, c.reached) << c.name;
  }
}

TEST(AiCounter, LimitsClampValueByFactorAndTargetUnscaled)
{
  COUNTERRIG<INTERPOLATOR> rig(INTERPOLATOR_CURVE);
  rig.counter->SetLimits(LIMIT_MAXIMUM | LIMIT_MINIMUM);
  rig.counter->SetMaximum(10);
  rig.counter->SetMinimum(1);
  rig.counter->SetFactor(2);
  rig.counter->SetValue(25);
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 20);
  rig.counter->SetValue(0);
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 2);
  rig.counter->SetTarget(2);
  rig.counter->SetValue(2);
  rig.Tick(0);
  // A target above the maximum becomes the maximum without a change mark.
  rig.counter->SetValue(10);
  rig.Tick(0);
  rig.counter->SetTarget(50);
  EXPECT_FLOAT_EQ(rig.counter->GetTarget(), 10);
  rig.counter->SetActive(false);
  rig.Tick(100);
  EXPECT_FALSE(rig.last);
  rig.counter->SetTarget(-4);
  EXPECT_FLOAT_EQ(rig.counter->GetTarget(), 1);
}

// A progress counter moves its stack to the frame of its value.
TEST(AiCounter, ValueMovesTheStacksFrame)
{
  COUNTERRIG<INTERPOLATOR> rig(INTERPOLATOR_CURVE);
  GRPANIMATION::STACK* stack = rig.AddStack(5, 2.0);
  rig.counter->SetStackKey(5);
  rig.counter->SetSpeed(1);
  rig.counter->SetTarget(30);
  rig.Tick(1000); // value 10
  GRPANIMATION::LAYER* layer = stack->GetLayers()->data[0];
  EXPECT_EQ(stack->TicksToFrames(layer->GetTime()), 10);
  rig.counter->SetStackKey(77);
  rig.Tick(1000); // no stack: nothing to move
  EXPECT_EQ(stack->TicksToFrames(layer->GetTime()), 10);
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 20);
}

TEST(AiCounter, ScoreSplitsItsValueByFactor)
{
  FONTRIG fonts;
  ASSERT_TRUE(fonts.loaded);
  std::unique_ptr<GRPTEXTELEMENT> whole(fonts.Make());
  std::unique_ptr<GRPTEXTELEMENT> digits(fonts.Make());
  COUNTERRIG<SCORE> rig;
  EXPECT_EQ(rig.counter->GetSubjectType(), SCORE_SUBJECT_TYPE);
  rig.counter->SetText(whole.get());
  rig.counter->SetDigitsText(digits.get());
  rig.counter->SetValue(12345);
  rig.counter->SetTarget(12345);
  EXPECT_TRUE(rig.Tick(16).empty());
  EXPECT_EQ(Text(whole.get()), "12");
  EXPECT_EQ(Text(digits.get()), "345");
  // A limit without multiplier gives factor 0: both texts divide by 1.
  rig.counter->SetFactor(0);
  rig.counter->Display();
  EXPECT_EQ(Text(whole.get()), "12345");
  EXPECT_EQ(Text(digits.get()), "000");
  // Rolling up along the exponential curve.
  rig.counter->SetFactor(1000);
  rig.counter->SetTarget(20000);
  rig.Tick(100);
  EXPECT_GT(rig.counter->GetValue(), 12345);
  EXPECT_LT(rig.counter->GetValue(), 20000);
}

// Values and factors at and past the int limits: the texts show value /
// factor and value mod factor, worked in 64 bits.
TEST(AiCounter, ScoreTextsAtTheIntLimits)
{
  FONTRIG fonts;
  ASSERT_TRUE(fonts.loaded);
  std::unique_ptr<GRPTEXTELEMENT> whole(fonts.Make());
  std::unique_ptr<GRPTEXTELEMENT> digits(fonts.Make());
  struct CASE
  {
    float value, factor;
    const char* whole;
    const char* digits;
  } const cases[] = {
      {-2147483648.0f, -1, "2147483648", "000"},
      {2147483648.0f, 1, "2147483648", "000"},
      {3000000000.0f, 1000, "3000000", "000"},
      {-3000001024.0f, 1000, "-3000001", "-24"},
      {1e30f, 1, "9223372036854775807", "000"},
      {12345, -1000, "-12", "345"},
  };
  for (const CASE& c : cases)
  {
    COUNTERRIG<SCORE> rig;
    rig.counter->SetText(whole.get());
    rig.counter->SetDigitsText(digits.get());
    rig.counter->SetLimits(0);
    rig.counter->SetFactor(c.factor);
    rig.counter->SetValue(c.value);
    rig.counter->Display();
    EXPECT_EQ(Text(whole.get()), c.whole) << c.value;
    EXPECT_EQ(Text(digits.get()), c.digits) << c.value;
  }
}

// A step between two values past the int range is still a change.
TEST(AiCounter, StepsPastTheIntRangeAreChanges)
{
  COUNTERRIG<INTERPOLATOR> rig(INTERPOLATOR_CURVE);
  rig.counter->SetValue(3e9f);
  rig.counter->SetTarget(4e9f);
  rig.counter->SetSpeed(1e8f);
  EXPECT_EQ(rig.Tick(100), (std::vector<int>{EVENT_VALUE_CHANGED}));
  EXPECT_FLOAT_EQ(rig.counter->GetValue(), 3.1e9f);
}

TEST(AiCounter, TimerShowsClockText)
{
  FONTRIG fonts;
  ASSERT_TRUE(fonts.loaded);
  std::unique_ptr<GRPTEXTELEMENT> clock(fonts.Make());
  struct CASE
  {
    int mode;
    float length;
    double seconds; // since the target was set
    const char* shown;
    bool timeUp;
  } cases[] = {
      {0, 7200, 3599, "59:59", false}, {0, 7200, 3600, " 1:00:00", false},
      {0, 7200, 3725.5, " 1:02:05", false}, {2, 90, 1, "01:29", false},
      {2, 3, 3, "00:00", false},       {2, 3, 4, "00:00", true},
  };
  for (const CASE& c : cases)
  {
    COUNTERRIG<TIMER> rig;
    rig.counter->SetClockText(clock.get());
    rig.counter->SetMode(c.mode);
    rig.counter->SetTarget(c.length);
    EXPECT_FLOAT_EQ(rig.counter->GetValue(), c.length);
    std::vector<int> events = rig.Tick(c.seconds * 1000.0);
    GRPSTRING shown;
    rig.counter->GetClockString(shown);
    EXPECT_EQ(Text(clock.get()), c.shown) << c.seconds;
    EXPECT_EQ(shown.Compare(*clock->GetText()), 0);
    EXPECT_EQ(events == std::vector<int>{EVENT_MAXIMUM_REACHED}, c.timeUp) << c.seconds;
    EXPECT_EQ(rig.counter->GetTarget() == 0, c.timeUp) << c.seconds;
  }
  // A timer without length does not run.
  COUNTERRIG<TIMER> idle;
  idle.counter->SetClockText(clock.get());
  idle.Tick(5000);
  EXPECT_FALSE(idle.last);
}
