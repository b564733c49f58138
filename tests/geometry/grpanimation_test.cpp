#include <gtest/gtest.h>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "platform/mopratimer.h"

using namespace GRPANIMATION;

namespace
{
const int64_t SECOND = TICKS_PER_SECOND;

CURVE* Curve(std::initializer_list<std::pair<int64_t, double>> keys, int32_t flags)
{
  CURVE* curve = new CURVE();
  for (const auto& key : keys)
  {
    curve->keyTimes.Add(key.first);
    curve->keyValues.Add(key.second);
  }
  curve->keyAttributeFlags.Add(flags);
  curve->keyAttributeReferenceCounts.Add((int32_t)keys.size());
  curve->BuildSegments();
  return curve;
}
} // namespace

TEST(GrpAnimation, FrameRateByTimeMode)
{
  const struct
  {
    int32_t mode;
    double rate;
  } cases[] = {{6, 30}, {13, 23.976}, {0, 30}, {1, 120}, {3, 60}, {11, 24}};
  CONTROL control;
  for (const auto& c : cases)
  {
    control.SetTimeMode(c.mode);
    EXPECT_DOUBLE_EQ(control.GetFrameRate(), c.rate) << c.mode;
  }
}

TEST(GrpAnimation, CurveEvaluation)
{
  struct CASE
  {
    int32_t flags;
    int64_t at;
    float expected;
  };
  const CASE cases[] = {
    {KEYFLAG_LINEAR, SECOND / 2, 5.0f},
    {KEYFLAG_LINEAR, SECOND / 4, 2.5f},
    {KEYFLAG_CONSTANT, SECOND / 2, 0.0f},
    {KEYFLAG_CONSTANT, SECOND, 10.0f},
    {KEYFLAG_LINEAR, -5, 0.0f},
    {KEYFLAG_LINEAR, 3 * SECOND, 10.0f},
  };
  for (const CASE& c : cases)
  {
    CURVE* curve = Curve({{0, 0.0}, {SECOND, 10.0}}, c.flags);
    curve->Evaluate(c.at);
    EXPECT_NEAR(curve->GetValue(), c.expected, 1e-4f) << c.flags << " at " << c.at;
    delete curve;
  }
  CURVE* single = Curve({{0, 3.0}}, KEYFLAG_LINEAR);
  single->Evaluate(100);
  EXPECT_FLOAT_EQ(single->GetValue(), 3.0f);
  EXPECT_TRUE(single->IsActive()); // applied once with this value
  single->Evaluate(200);
  EXPECT_FALSE(single->IsActive());
  delete single;
}

TEST(GrpAnimation, OneSecondOfTimerTime)
{
  CONTROL control;
  STACK* stack = new STACK();
  LAYER* layer = new LAYER();
  stack->AddLayer(layer);
  stack->SetLocalStop(100 * SECOND);
  control.AddStack(stack, 1);
  control.Start();
  control.GetTimer()->AddToElapsed(1000000);
  control.Update();
  // 1,000,000 x 46186.15625 in single precision, plus the real time the
  // test took (well under a second).
  EXPECT_GE(layer->GetTime(), 46186156032LL - 10000);
  EXPECT_LT(layer->GetTime(), 2 * 46186156032LL);
}

TEST(GrpAnimation, LayerRangeAtTheEndOfTheTake)
{
  struct CASE
  {
    int32_t loop;
    int64_t expected;
  };
  const CASE cases[] = {{LOOP_REPEAT, SECOND / 10}, {LOOP_ONCE, SECOND}};
  for (const CASE& c : cases)
  {
    STACK stack;
    LAYER* layer = new LAYER();
    stack.AddLayer(layer);
    stack.SetLocalStart(0);
    stack.SetLocalStop(SECOND);
    layer->SetLoopMode(c.loop);
    layer->SetTime(SECOND * 9 / 10);
    layer->Play();
    stack.Update(SECOND * 2 / 10);
    EXPECT_NEAR((double)layer->GetTime(), (double)c.expected, 1e5) << c.loop;
    EXPECT_TRUE(stack.IsFinished());
  }
}

TEST(GrpAnimation, IdleControlAdvancesByNothing)
{
  CONTROL control;
  STACK* stack = new STACK();
  LAYER* layer = new LAYER();
  stack->AddLayer(layer);
  stack->SetLocalStop(SECOND);
  control.AddStack(stack, 1);
  layer->Play();
  control.GetTimer()->AddToElapsed(500000);
  control.Update();
  EXPECT_EQ(layer->GetTime(), 0);
  EXPECT_EQ(control.GetStack(2), nullptr);
  EXPECT_EQ(stack->TicksToFrames(SECOND), 30);
}
