// Animation takes, layers and curves, and their events.
// Sections: frame rates and layer ranges; loop modes; cubic segments and
// their curves (threads too); tangent modes; take queries; events.
#include <algorithm> // reverse
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpobserver.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpbeziercurve.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "platform/mopratimer.h"
#include "tests/support/fbxcurverule.h"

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

// A clock the test moves by hand.
class HANDTIMER : public MOPRA::TIMER
{
public:
  uint64_t GetTicks() override { return now; }
  uint64_t now = 1000;
};

// A take of LocalStop seconds with one playing layer in the loop mode.
STACK* Take(double seconds, int32_t loop)
{
  STACK* stack = new STACK();
  LAYER* layer = new LAYER();
  stack->AddLayer(layer);
  stack->SetLocalStop((int64_t)(seconds * (double)SECOND));
  stack->SetLoopMode(loop);
  layer->Play();
  return stack;
}

// Records the codes an event sends; refuses the codes in veto.
class RECORDER : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    (void)subject;
    codes.push_back(event);
    for (size_t i = 0; i < veto.size(); i++)
      if (veto[i] == event)
      {
        veto.erase(veto.begin() + (long)i);
        return false;
      }
    return true;
  }
  int Count(int code) const
  {
    int n = 0;
    for (int c : codes)
      n += c == code;
    return n;
  }
  std::vector<int> codes;
  std::vector<int> veto;
};

EVENT* Event(STACK* stack, int32_t type, float from, float to, RECORDER* observer)
{
  EVENT* event = new EVENT();
  event->SetType(type);
  event->SetStartFrame(from);
  event->SetEndFrame(to);
  stack->AddEvent(event);
  if (observer)
    observer->Subscribe(event);
  event->SetEnabled(true);
  return event;
}

// y of the cubic Bezier of four control values at s, in double precision.
double BezierY(const double y[4], double s)
{
  double r = 1.0 - s;
  return r * r * r * y[0] + 3.0 * r * r * s * y[1] + 3.0 * r * s * s * y[2] + s * s * s * y[3];
}

// The value at time u (0..1 of the segment) of the cubic whose control
// points have the abscissas 0, x1, x2, 1 and the values y: y where the
// curve's own time is u (found by halving).
double BezierAtTime(double x1, double x2, const double y[4], double u)
{
  const double x[4] = {0.0, x1, x2, 1.0};
  double low = 0.0, high = 1.0;
  for (int i = 0; i < 200; i++)
  {
    double middle = 0.5 * (low + high);
    (BezierY(x, middle) < u ? low : high) = middle;
  }
  return BezierY(y, 0.5 * (low + high));
}

float FloatOfBits(uint32_t bits)
{
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}
} // namespace

TEST(GrpAnimation, FrameRateByTimeMode)
{
  const struct
  {
    int32_t mode;
    double rate;
  } cases[] = {{6, 30},  {13, 23.976}, {0, 30},  {1, 120},  {3, 60},     {11, 24},
                {12, 1000}, {15, 96},     {16, 72}, {17, 59.94}, {14, 30}};
  CONTROL control;
  for (const auto& c : cases)
  {
    control.SetTimeMode(c.mode);
    EXPECT_DOUBLE_EQ(control.GetFrameRate(), c.rate) << c.mode;
  }
  // Mode 14 takes the custom rate once one is given; a rate that is no
  // number above 0 (or one past the limit) is refused and changes nothing.
  for (double refused : {0.0, -12.0, (double)NAN, (double)INFINITY, 2e6})
    EXPECT_FALSE(control.SetCustomFrameRate(refused)) << refused;
  EXPECT_DOUBLE_EQ(control.GetFrameRate(), 30.0);
  EXPECT_TRUE(control.SetCustomFrameRate(12.5));
  EXPECT_DOUBLE_EQ(control.GetFrameRate(), 12.5);
  control.SetTimeMode(6);
  EXPECT_DOUBLE_EQ(control.GetFrameRate(), 30.0);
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
  // One key: its value at every time, evaluated again and again.
  CURVE* single = Curve({{0, 3.0}}, KEYFLAG_LINEAR);
  for (int64_t at : {100, 200, -50, 0})
  {
    single->Evaluate(at);
    EXPECT_FLOAT_EQ(single->GetValue(), 3.0f) << at;
    EXPECT_TRUE(single->IsActive()) << at;
  }
  delete single;
}

TEST(GrpAnimation, OneSecondOfTimerTime)
{
  CONTROL control;
  HANDTIMER* clock = new HANDTIMER();
  control.SetTimer(clock);
  STACK* stack = Take(100.0, LOOP_ONCE);
  LAYER* layer = stack->GetLayers()->data[0];
  control.AddStack(stack, 1);
  control.Start();
  clock->now += 1000000;
  control.Update();
  // 1,000,000 x 46186.15625 rounded to single precision.
  EXPECT_EQ(layer->GetTime(), 46186156032LL);
  EXPECT_EQ(control.GetLastElapsed(), 1000000);
  // Speed 2 doubles the step; the timer was reset by the update.
  control.SetSpeed(2.0f);
  clock->now += 500000;
  control.Update();
  EXPECT_EQ(layer->GetTime(), 2 * 46186156032LL);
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

// A curve given again, by its node or by the layer itself, stays listed
// once among many and is deleted once (ASan reports a second deletion);
// each curve widens the layer's range.
TEST(GrpAnimation, LayerListsEachCurveOnce)
{
  LAYER layer;
  NODE* node = new NODE();
  layer.AddNode(node);
  std::vector<CURVE*> curves;
  for (int i = 0; i < 100; i++)
  {
    curves.push_back(Curve({{0, 0.0}, {SECOND * (i + 1), 1.0}}, KEYFLAG_LINEAR));
    layer.AddCurve(curves.back());
    node->AddCurve((uint32_t)i, curves.back());
  }
  layer.AddCurve(curves[0]);
  layer.AddCurve(curves[50]);
  layer.AddCurve(nullptr);
  ASSERT_EQ(layer.GetCurves()->size, 100u);
  EXPECT_EQ(std::vector<CURVE*>(layer.GetCurves()->data, layer.GetCurves()->data + 100), curves);
  EXPECT_EQ(layer.GetStop(), SECOND * 100);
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

TEST(GrpAnimation, LoopModesAtTheEndsOfTheRange)
{
  // Each row: loop mode, a sequence of (delta, expected time, reversed) steps
  // from 0.9 s in a take of one second.
  struct STEP
  {
    double delta, time;
    bool reversed;
  };
  struct CASE
  {
    int32_t loop;
    std::vector<STEP> steps;
  };
  const CASE cases[] = {
    {LOOP_REPEAT, {{0.2, 0.1, false}, {0.5, 0.6, false}, {0.45, 0.05, false}}},
    {LOOP_ONCE, {{0.2, 1.0, false}, {0.5, 1.0, false}}},
    // Turn at the end reflecting the overshoot, run back, return at 0.
    {LOOP_PINGPONG, {{0.2, 0.9, true}, {0.5, 0.4, true}, {0.3, 0.1, true}, {0.3, 0.0, false}, {0.25, 0.25, false}}},
  };
  for (const CASE& c : cases)
  {
    STACK* stack = Take(1.0, c.loop);
    LAYER* layer = stack->GetLayers()->data[0];
    layer->SetTime(SECOND * 9 / 10);
    for (size_t i = 0; i < c.steps.size(); i++)
    {
      stack->Update((int64_t)(c.steps[i].delta * (double)SECOND));
      EXPECT_NEAR((double)layer->GetTime() / (double)SECOND, c.steps[i].time, 1e-6) << c.loop << " step " << i;
      EXPECT_EQ(layer->IsReversed(), c.steps[i].reversed) << c.loop << " step " << i;
    }
    EXPECT_TRUE(stack->IsFinished()) << c.loop;
    delete stack;
  }
}

TEST(GrpAnimation, ReversedRepeatingLayerWrapsForward)
{
  STACK* stack = Take(1.0, LOOP_REPEAT);
  LAYER* layer = stack->GetLayers()->data[0];
  stack->SetLocalStart(SECOND / 10);
  layer->SetTime(SECOND * 3 / 10);
  layer->ToggleReversed();
  stack->Update(SECOND * 25 / 100);
  EXPECT_NEAR((double)layer->GetTime() / (double)SECOND, 0.95, 1e-6);
  EXPECT_TRUE(layer->IsReversed());
  delete stack;
}

TEST(GrpAnimation, NegativeTickFactorStandsStill)
{
  struct CASE
  {
    float speed, decrease, brake;
  };
  const CASE cases[] = {{1.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 1.5f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}};
  for (const CASE& c : cases)
  {
    STACK* stack = Take(10.0, LOOP_ONCE);
    LAYER* layer = stack->GetLayers()->data[0];
    layer->SetTime(SECOND);
    stack->SetSpeed(c.speed);
    stack->SetSpeedDecrease(c.decrease);
    stack->SetBrake(c.brake);
    stack->Update(SECOND);
    EXPECT_EQ(layer->GetTime(), SECOND) << c.speed << " " << c.decrease << " " << c.brake;
    EXPECT_EQ(stack->GetElapsed(), 0);
    delete stack;
  }
}

TEST(GrpAnimation, CubicSegmentsFollowTheBezierOfTheirTangents)
{
  const uint32_t packed = 5000u | (2500u << 16); // right weight 0.5, next left 0.25
  struct CASE
  {
    int32_t flags;
    float rightSlope, leftSlope;
    double rightWeight, leftWeight; // expected, as the tangent mode gives
  };
  // A user tangent without its weight flag weighs 1/3, an automatic one
  // too.
  const CASE cases[] = {
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, 7.0f, 7.0f, 1.0 / 3.0, 1.0 / 3.0},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_USER | KEYFLAG_WEIGHTED_RIGHT | KEYFLAG_WEIGHTED_NEXT_LEFT, 20.0f, -10.0f, 0.5,
     0.25},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_USER | KEYFLAG_WEIGHTED_RIGHT, 20.0f, -10.0f, 0.5, 1.0 / 3.0},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_USER, 20.0f, -10.0f, 1.0 / 3.0, 1.0 / 3.0},
  };
  for (const CASE& c : cases)
  {
    CURVE* curve = new CURVE();
    curve->keyTimes.Add(0);
    curve->keyTimes.Add(SECOND);
    curve->keyValues.Add(2.0);
    curve->keyValues.Add(10.0);
    curve->keyAttributeFlags.Add(c.flags);
    curve->keyAttributeData.Add(c.rightSlope);
    curve->keyAttributeData.Add(c.leftSlope);
    curve->keyAttributeData.Add(FloatOfBits(packed));
    curve->keyAttributeData.Add(0.0f);
    curve->keyAttributeReferenceCounts.Add(2);
    ASSERT_TRUE(curve->BuildSegments());
    ASSERT_EQ(curve->GetSegmentCount(), 1) << c.flags;
    ASSERT_NE(curve->GetSegmentCurve(0), nullptr);
    // Automatic tangents of two keys take the line's slope, 8 per second.
    bool automatic = c.flags & KEYFLAG_TANGENT_AUTO;
    double right = automatic ? 8.0 : c.rightSlope, left = automatic ? 8.0 : c.leftSlope;
    // y in values: the slopes are per second, the segment lasts one second.
    const double y[4] = {2.0, 2.0 + c.rightWeight * right, 10.0 - c.leftWeight * left, 10.0};
    // Read where the segment's own time is the time asked for.
    for (double u : {0.1, 0.25, 0.5, 0.8})
    {
      curve->Evaluate((int64_t)(u * (double)SECOND));
      EXPECT_NEAR(curve->GetValue(), BezierAtTime(c.rightWeight, 1.0 - c.leftWeight, y, u), 1e-4)
          << c.flags << " at " << u;
    }
    // x in frames at 30 per second.
    EXPECT_NEAR(curve->GetSegmentCurve(0)->P1.x, 30.0 * c.rightWeight, 1e-4);
    EXPECT_NEAR(curve->GetSegmentCurve(0)->P2.x, 30.0 - 30.0 * c.leftWeight, 1e-4);
    delete curve;
  }
}

// Two threads asking one curve for its segments (each made on the first
// request) get the same curves, each whole; repeated to meet the race.
TEST(GrpAnimation, TwoThreadsReadOneCurve)
{
  const int keys = 1200; // several blocks of segment curves
  for (int round = 0; round < 20; round++)
  {
    CURVE curve;
    for (int i = 0; i < keys; i++)
    {
      curve.keyTimes.Add(i * SECOND);
      curve.keyValues.Add((double)(i % 7));
    }
    curve.keyAttributeFlags.Add(KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO);
    curve.keyAttributeReferenceCounts.Add(keys);
    ASSERT_TRUE(curve.BuildSegments());
    std::vector<GRPBEZIERCURVE*> seen[2];
    auto read = [&](int which) {
      for (int i = 0; i + 1 < keys; i++)
        seen[which].push_back(curve.GetSegmentCurve(which ? keys - 2 - i : i));
    };
    std::thread a(read, 0), b(read, 1);
    a.join();
    b.join();
    std::reverse(seen[1].begin(), seen[1].end());
    ASSERT_EQ(seen[0], seen[1]);
    // Automatic tangents of weight 1/3 (keys a second apart): P1 and P2 a
    // third of a second along their keys' slopes, x in frames at 30 per
    // second.
    auto slope = [keys](int k) {
      const double before = (k + 6) % 7, after = (k + 1) % 7;
      return FBXCURVERULE::AutomaticSlope(k > 0 ? &before : nullptr, k % 7, k + 1 < keys ? &after : nullptr, 1.0,
                                          1.0, FBXCURVERULE::AUTOMATIC);
    };
    for (int i = 0; i + 1 < keys; i++)
    {
      const GRPBEZIERCURVE* bezier = seen[0][(size_t)i];
      ASSERT_NE(bezier, nullptr) << i;
      EXPECT_NEAR(bezier->P0.x, 30.0 * i, 1e-2);
      EXPECT_NEAR(bezier->P1.x, 30.0 * i + 10.0, 1e-2);
      EXPECT_NEAR(bezier->P2.x, 30.0 * (i + 1) - 10.0, 1e-2);
      EXPECT_NEAR(bezier->P3.x, 30.0 * (i + 1), 1e-2);
      EXPECT_NEAR(bezier->P1.y, i % 7 + slope(i) / 3.0, 1e-4) << i;
      EXPECT_NEAR(bezier->P2.y, (i + 1) % 7 - slope(i + 1) / 3.0, 1e-4) << i;
    }
  }
}

// Each key has its own attribute: the segment's incoming slope and both
// weights (with their flags) come from the key that starts it, the left
// tangent's mode from the key that ends it.
TEST(GrpAnimation, CubicSegmentTakesItsLeftSlopeFromItsFirstKey)
{
  const uint32_t first = 5000u | (2500u << 16), second = 1000u | (9000u << 16);
  const int32_t user = KEYFLAG_CUBIC | KEYFLAG_TANGENT_USER;
  struct CASE
  {
    int32_t flags0, flags1;
    double p1x, p1y, p2x, p2y; // control points P1, P2 (frames, values)
  };
  // From (0 frames, 2) to (30 frames, 10); key 0 keeps right slope 20 and
  // next-left slope -10, key 1 right slope 99 and next-left slope 55. An
  // automatic side takes the line's slope (8 per second), weight 1/3, or
  // key 0's weight (0.5 right, 0.25 next left) when its flag is on: 8 x 0.5
  // and 8 x 0.25 high.
  const int32_t weighted = KEYFLAG_WEIGHTED_RIGHT | KEYFLAG_WEIGHTED_NEXT_LEFT;
  const double line = 8.0 / 3.0;
  const CASE cases[] = {
    {user | weighted, user, 15.0, 12.0, 22.5, 12.5},
    {user | weighted, KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, 15.0, 12.0, 22.5, 10.0 - 2.0},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO | weighted, user, 15.0, 2.0 + 4.0, 22.5, 12.5},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, user, 10.0, 2.0 + line, 20.0, 10.0 + 10.0 / 3.0},
    {user, KEYFLAG_CUBIC | KEYFLAG_TANGENT_TIMEINDEPENDENT, 10.0, 2.0 + 20.0 / 3.0, 20.0, 10.0 - line},
  };
  for (const CASE& c : cases)
  {
    CURVE curve;
    curve.keyTimes.Add(0);
    curve.keyTimes.Add(SECOND);
    curve.keyValues.Add(2.0);
    curve.keyValues.Add(10.0);
    curve.keyAttributeFlags.Add(c.flags0);
    curve.keyAttributeFlags.Add(c.flags1);
    for (float entry : {20.0f, -10.0f, FloatOfBits(first), 0.0f, 99.0f, 55.0f, FloatOfBits(second), 0.0f})
      curve.keyAttributeData.Add(entry);
    curve.keyAttributeReferenceCounts.Add(1);
    curve.keyAttributeReferenceCounts.Add(1);
    ASSERT_TRUE(curve.BuildSegments());
    const GRPBEZIERCURVE* bezier = curve.GetSegmentCurve(0);
    ASSERT_NE(bezier, nullptr) << std::hex << c.flags0 << " " << c.flags1;
    EXPECT_NEAR(bezier->P1.x, c.p1x, 1e-4);
    EXPECT_NEAR(bezier->P1.y, c.p1y, 1e-4);
    EXPECT_NEAR(bezier->P2.x, c.p2x, 1e-4);
    EXPECT_NEAR(bezier->P2.y, c.p2y, 1e-4);
    const double y[4] = {2.0, c.p1y, c.p2y, 10.0};
    for (double u : {0.25, 0.5, 0.75})
    {
      curve.Evaluate((int64_t)(u * (double)SECOND));
      EXPECT_NEAR(curve.GetValue(), BezierAtTime(c.p1x / 30.0, c.p2x / 30.0, y, u), 1e-4)
          << std::hex << c.flags0 << " " << c.flags1 << " at " << u;
    }
  }
}

// A tangent mode that is not evaluated (TCB, or none on the key that
// starts the segment) takes automatic tangents and is counted; a key
// without a tangent bit after a cubic one leaves the left tangent to it.
// Every segment is built and every key's value holds at its time.
TEST(GrpAnimation, TangentModesNotEvaluatedTakeAutomaticTangents)
{
  // Three keys; the first attribute covers key 0, the second keys 1 and 2.
  struct CASE
  {
    int32_t first, second;
    int32_t segments;     // Bezier curves made
    int32_t flag0, flag1; // segment flags
    int32_t automatic;    // segments given automatic tangents instead
  };
  const int32_t tcb = KEYFLAG_CUBIC | KEYFLAG_TANGENT_TCB;
  const CASE cases[] = {
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, 2, 8, 8, 0},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, KEYFLAG_CUBIC | KEYFLAG_TANGENT_TIMEINDEPENDENT, 2, 8, 8, 0},
    {KEYFLAG_CUBIC, KEYFLAG_LINEAR, 1, 8, 4, 1},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, KEYFLAG_LINEAR, 1, 8, 4, 0},
    {KEYFLAG_LINEAR, KEYFLAG_CUBIC | KEYFLAG_TANGENT_USER, 1, 4, 8, 0},
    {KEYFLAG_CONSTANT, KEYFLAG_LINEAR, 0, 2, 4, 0},
    {tcb, tcb, 2, 8, 8, 2},
    {KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO, tcb, 2, 8, 8, 2},
  };
  for (const CASE& c : cases)
  {
    CURVE curve;
    for (int k = 0; k < 3; k++)
    {
      curve.keyTimes.Add(k * SECOND);
      curve.keyValues.Add(k == 1 ? 10.0 : k);
    }
    curve.keyAttributeFlags.Add(c.first);
    curve.keyAttributeFlags.Add(c.second);
    for (int k = 0; k < 8; k++)
      curve.keyAttributeData.Add(0.0f);
    curve.keyAttributeReferenceCounts.Add(1);
    curve.keyAttributeReferenceCounts.Add(2);
    curve.BuildSegments();
    EXPECT_EQ(curve.GetSegmentCount(), c.segments) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(curve.GetSegmentFlag(0), c.flag0) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(curve.GetSegmentFlag(1), c.flag1) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(curve.GetAutomaticInstead(), c.automatic) << std::hex << c.first << " " << c.second;
    curve.Evaluate(SECOND);
    EXPECT_EQ(curve.GetValue(), 10.0f) << std::hex << c.first << " " << c.second;
  }
}

TEST(GrpAnimation, BezierCurveKeepsItsIntermediates)
{
  GRPBEZIERCURVE curve;
  curve.SetControlPoints(GRPPOINT(0, 0, 0), GRPPOINT(0, 1, 0), GRPPOINT(1, 1, 0), GRPPOINT(1, 0, 0));
  GRPPOINT at;
  curve.Evaluate(&at, 0.5f);
  EXPECT_FLOAT_EQ(at.x, 0.5f);
  EXPECT_FLOAT_EQ(at.y, 0.75f);
  EXPECT_FLOAT_EQ(curve.P012.x, 0.25f);
  EXPECT_FLOAT_EQ(curve.P123.x, 0.75f);
  EXPECT_FLOAT_EQ(curve.P12.y, 1.0f);
  GRPPOINT direct;
  curve.PointAtDirect(&direct, 0.5f);
  EXPECT_FLOAT_EQ(direct.y, 0.75f);
}

TEST(GrpAnimation, TakeQueriesAndDump)
{
  CONTROL control;
  STACK* stack = Take(2.0, LOOP_ONCE);
  stack->GetName()->Set(u"Walk");
  NODE* node = new NODE();
  node->SetTargetName(u"Model::Arm");
  node->SetPropertyType(2);
  stack->GetLayers()->data[0]->AddNode(node);
  CURVE* curve = Curve({{0, 0.0}, {SECOND, 1.0}}, KEYFLAG_LINEAR);
  node->AddCurve(1, curve);
  control.AddStack(stack, 4);
  EXPECT_EQ(stack->TicksToFrames(stack->GetLocalStop()), stack->GetFrameCount());
  EXPECT_EQ(stack->GetFrameCount(), 60);
  EXPECT_EQ(stack->FindNode(u"Model::Arm", 2, 1), node);
  EXPECT_EQ(stack->FindNode(u"Model::Arm", 2, 0), nullptr);
  control.FitStackRange();
  EXPECT_EQ(stack->GetLocalStop(), SECOND);
  EXPECT_EQ(stack->GetStop(), 30);
  GRPSTRING dump = control.DumpOutput();
  EXPECT_TRUE(dump == u"\n\nShowing Animation Output:\n\tStack[0]:Walk\n\t\tLayer[0]\n\t\t\tNode[0] Model::Arm");
}

TEST(GrpAnimationEvent, HitCountThreeFiresOnTheThirdCrossing)
{
  RECORDER observer;
  STACK* stack = Take(1.0, LOOP_REPEAT);
  EVENT* event = Event(stack, EVENTTYPE_NOTIFY, 3.0f, 6.0f, &observer);
  event->SetHitCount(3);
  int fired = 0;
  std::vector<int> firedAt;
  for (int i = 0; i < 24; i++)
  {
    stack->Update(SECOND / 4);
    if (observer.Count(EVENT_NOTIFY_FIRED) > fired)
    {
      fired = observer.Count(EVENT_NOTIFY_FIRED);
      firedAt.push_back(i);
      EXPECT_EQ(event->GetTriggerCounter(), 0);
    }
  }
  // A crossing every four updates (one per cycle): the third and the sixth.
  ASSERT_EQ(firedAt.size(), 2u);
  EXPECT_EQ(firedAt[1] - firedAt[0], 12);
  delete stack;
}

TEST(GrpAnimationEvent, NotifyEventStaysEnabled)
{
  RECORDER observer;
  STACK* stack = Take(1.0, LOOP_ONCE);
  EVENT* event = Event(stack, EVENTTYPE_NOTIFY, 3.0f, 6.0f, &observer);
  event->SetEnabled(false);
  EXPECT_FALSE(event->IsDisabled());
  EXPECT_EQ(observer.Count(EVENT_NOTIFY_ENABLED) + observer.Count(EVENT_NOTIFY_DISABLED), 0);
  stack->ResetEventsAndPlay();
  EXPECT_FALSE(event->IsDisabled());
  for (int i = 0; i < 4; i++)
    stack->Update(SECOND / 8);
  EXPECT_EQ(observer.Count(EVENT_NOTIFY_FIRED), 1);
  EXPECT_EQ(observer.Count(EVENT_NOTIFY_DISABLED), 0);
  delete stack;
}

TEST(GrpAnimationEvent, VetoKeepsTheEventFromFiring)
{
  RECORDER observer;
  STACK* stack = Take(1.0, LOOP_ONCE);
  LAYER* layer = stack->GetLayers()->data[0];
  EVENT* event = Event(stack, EVENTTYPE_STOPATSTART, 3.0f, 6.0f, &observer);
  // A layer standing inside the interval meets the start condition on
  // every update until the event enters.
  layer->SetTime(SECOND * 4 / 30);
  layer->SetState(STATE_IDLE);
  observer.veto = {EVENT_NOTIFY_START};
  stack->Update(SECOND / 30);
  EXPECT_FALSE(event->IsEntered());
  EXPECT_EQ(stack->GetState(), STATE_PLAYING);
  stack->Update(SECOND / 30);
  EXPECT_TRUE(event->IsEntered());
  EXPECT_EQ(observer.Count(EVENT_NOTIFY_START), 2);
  EXPECT_EQ(stack->GetState(), STATE_STOPPED);
  EXPECT_EQ(layer->GetTime(), SECOND * 3 / 30);
  delete stack;
}

TEST(GrpAnimationEvent, DisabledEventSendsNothing)
{
  RECORDER observer;
  STACK* stack = Take(1.0, LOOP_REPEAT);
  EVENT* event = Event(stack, EVENTTYPE_STOPATSTART, 3.0f, 6.0f, &observer);
  event->SetEnabled(false);
  observer.codes.clear();
  for (int i = 0; i < 12; i++)
    stack->Update(SECOND / 10);
  EXPECT_TRUE(observer.codes.empty());
  delete stack;
}

TEST(GrpAnimationEvent, BrakeSlowsTheTakeToAStopAtTheEndFrame)
{
  RECORDER observer;
  STACK* stack = Take(1.0, LOOP_ONCE);
  LAYER* layer = stack->GetLayers()->data[0];
  stack->SetSpeed(1.5f);
  Event(stack, EVENTTYPE_BRAKE, 10.0f, 20.0f, &observer);
  float lastBrake = 0.0f;
  int steps = 0;
  while (stack->GetState() == STATE_PLAYING && steps < 500)
  {
    stack->Update(SECOND / 30);
    EXPECT_GE(stack->GetBrake(), lastBrake);
    lastBrake = stack->GetBrake();
    steps++;
  }
  EXPECT_LT(steps, 500);
  EXPECT_GT(lastBrake, 0.99f);
  EXPECT_LT(lastBrake, 1.0f);
  EXPECT_EQ(layer->GetTime(), SECOND * 20 / 30);
  EXPECT_EQ(stack->GetState(), STATE_STOPPED);
  EXPECT_FLOAT_EQ(stack->GetSpeed(), 1.5f);
  EXPECT_TRUE(stack->IsFinished());
  EXPECT_GE(observer.Count(EVENT_NOTIFY_INSIDE), 10);
  EXPECT_EQ(observer.Count(EVENT_NOTIFY_END), 1);
  delete stack;
}
