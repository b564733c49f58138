/*
 * Checks the animation classes on small clips built by hand, from the time unit up to the registry
 * of sets. A curve turns a time into a number, a channel sends its curves to the coordinates of
 * the node it names, and a clip evaluates its channels at a time it may wrap. A set binds channel
 * names to node indexes of an object, and the object's player advances each clip's own playback by
 * the global FRAMETIME. Binding must come before evaluation, and Prepare before a curve is
 * evaluated.
 */
#include <gtest/gtest.h>

#include "entity/mopraanimation.h"
#include "entity/mopraanimationbezier.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraframetime.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"

using namespace MOPRA::ANIMATION;

namespace
{
// Ticks in one second, 46186158 to the millisecond. It does not fit in 32 bits, so clip times are
// int64_t throughout.
const int64_t SECOND = 46186158000LL;

// A clip from start to end with one linear curve 0 -> 10 feeding channel x
// of a translation channel aimed at target.
CLIP* MakeClip(int32_t id, int64_t start, int64_t end, bool loop, const std::string& target = "Model::A")
{
  // The curve is held twice: the clip's list has it, and slot 0 (x) of the channel points to the
  // same object. Slot 1 (y) gets no curve, only the default 7, so a test can tell a driven
  // coordinate from a default one.
  CLIP* clip = new CLIP();
  clip->SetID(id);
  clip->SetRange(start, end);
  clip->SetLoop(loop);
  CURVE* curve = new CURVE();
  curve->AddKey(start, 0.0, KEY::LINEAR);
  curve->AddKey(end, 10.0, KEY::LINEAR);
  curve->Prepare();
  clip->GetCurves()->Add(curve);
  CHANNEL* channel = new CHANNEL();
  channel->SetType(CHANNEL::TRANSLATION);
  channel->SetTargetName(target);
  channel->GetCurves()[0] = curve;
  channel->GetDefaults()[1] = 7.0;
  clip->GetChannels()->Add(channel);
  return clip;
}

// Reference value for a cubic Bezier, found by repeated linear interpolation: three points, then
// two, then one. It calls none of the tested helpers. With y = {0, 4, -2, 3} and s = 0.25 the
// steps are 1, 2.5, -0.75, then 1.375, 1.6875, then 1.453125.
double DeCasteljau(const double y[4], double s)
{
  double a = y[0] + (y[1] - y[0]) * s, b = y[1] + (y[2] - y[1]) * s, c = y[2] + (y[3] - y[2]) * s;
  double d = a + (b - a) * s, e = b + (c - b) * s;
  return d + (e - d) * s;
}
} // namespace

// 47 ms is the first whole millisecond count whose ticks pass the signed 32-bit limit: 47 x
// 46186158 = 2170749426, above 2147483647. A 32-bit product would overflow here.
TEST(AnimationTime, TicksAreExactIn64Bits)
{
  EXPECT_EQ(FrameTicks(16), 738978528LL);
  EXPECT_EQ(FrameTicks(47), 2170749426LL);
  EXPECT_EQ(FrameTicks(1000), SECOND);
  EXPECT_EQ(FrameTicks(0), 0);
}

// Times outside the keys clamp to the nearest key's value. A constant segment holds its first key
// up to, but not including, the next key's time: 99 still gives 0, 100 gives 10.
TEST(AnimationCurve, Segments)
{
  struct CASE
  {
    const char* name;
    int32_t mode;
    int64_t time;
    float value;
  } cases[] = {
    {"linear inside", KEY::LINEAR, 25, 2.5f},    {"linear past the end", KEY::LINEAR, 150, 10.0f},
    {"linear before", KEY::LINEAR, -5, 0.0f},     {"constant", KEY::CONSTANT, 99, 0.0f},
    {"constant at the end", KEY::CONSTANT, 100, 10.0f},
  };
  for (const CASE& c : cases)
  {
    CURVE curve;
    curve.AddKey(0, 0.0, c.mode);
    curve.AddKey(100, 10.0, c.mode);
    curve.Prepare();
    curve.Evaluate(c.time);
    EXPECT_FLOAT_EQ(curve.GetValue(), c.value) << c.name;
  }
  // The first key is 1 here because a held 0 would look the same as a curve that was never
  // evaluated.
  CURVE constant;
  constant.AddKey(0, 1.0, KEY::CONSTANT);
  constant.AddKey(100, 5.0, KEY::CONSTANT);
  constant.Prepare();
  constant.Evaluate(99);
  EXPECT_FLOAT_EQ(constant.GetValue(), 1.0f);
}

// The cursor is the index of the key that starts the segment last used. Time 350 lies between keys
// 3 and 4; going back to 50 must move the cursor to 0 instead of searching forward only.
TEST(AnimationCurve, CursorFindsSegmentsBothWays)
{
  CURVE curve;
  for (int i = 0; i <= 4; i++)
    curve.AddKey(i * 100, i * 1.0, KEY::LINEAR);
  curve.Prepare();
  curve.Evaluate(350);
  EXPECT_EQ(curve.GetCursor(), 3);
  EXPECT_FLOAT_EQ(curve.GetValue(), 3.5f);
  curve.Evaluate(50); // behind the cursor
  EXPECT_EQ(curve.GetCursor(), 0);
  EXPECT_FLOAT_EQ(curve.GetValue(), 0.5f);
}

TEST(AnimationCurve, WithoutKeysIsNeverEvaluated)
{
  CURVE curve;
  curve.Prepare();
  curve.Evaluate(10);
  EXPECT_EQ(curve.GetValue(), 0.0f);
  EXPECT_EQ(curve.GetKeyCount(), 0);
  // Keys added after Prepare are not read until the next Prepare.
  curve.AddKey(0, 3.0, KEY::LINEAR);
  curve.Evaluate(10);
  EXPECT_EQ(curve.GetValue(), 0.0f);
}

TEST(AnimationCurve, BezierSegmentAgainstDeCasteljau)
{
  const double y[4] = {0.0, 4.0, -2.0, 3.0};
  CURVE curve;
  curve.AddKey(0, 0.0, KEY::BEZIER);
  curve.AddKey(1000, 3.0, KEY::BEZIER);
  BEZIER* bezier = new BEZIER();
  // Evenly spaced x values make x grow linearly with the curve parameter, so the time's share of
  // the segment is that parameter: t = 250 means s = 0.25.
  for (int i = 0; i < 4; i++)
  {
    bezier->points[i].x = (float)i;
    bezier->points[i].y = (float)y[i];
  }
  curve.AddBezier(bezier);
  curve.Prepare();
  for (int64_t t : {1, 250, 500, 731, 999})
  {
    curve.Evaluate(t);
    EXPECT_NEAR(curve.GetValue(), DeCasteljau(y, t / 1000.0), 1e-5) << t;
  }
  // The scratch point holds lerp(P1, P2) of the last evaluation.
  EXPECT_NEAR(bezier->points[4].y, 4.0 + (-2.0 - 4.0) * 0.999, 1e-4);
  // A Bezier key without its record leaves the value.
  CURVE bare;
  bare.AddKey(0, 0.0, KEY::BEZIER);
  bare.AddKey(10, 1.0, KEY::BEZIER);
  bare.Prepare();
  bare.Evaluate(5);
  EXPECT_EQ(bare.GetValue(), 0.0f);
}

// By the factorial formula Binomial(4, 2) is 24 / (2 x 2) = 6. Binomial(3, 0) is 1 only if
// Factorial(0) is 1.
TEST(AnimationNumbers, FactorialAndBinomial)
{
  EXPECT_EQ(Factorial(0), 1.0f);
  EXPECT_EQ(Factorial(1), 1.0f);
  EXPECT_EQ(Factorial(5), 120.0f);
  EXPECT_EQ(Binomial(4, 2), 6.0f);
  EXPECT_EQ(Binomial(3, 0), 1.0f);
  EXPECT_EQ(Lerp(2, 4, 0.25f), 2.5f);
}

// An object with one node, and a set with a one-second clip 3 that ends and a looping clip 5 of
// just 1000 ticks. Bind runs after the node is named and added, since it looks names up in the
// object's list.
class AnimationPlayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    set.AddAnimation(MakeClip(3, 0, SECOND, false));
    set.AddAnimation(MakeClip(5, 0, 1000, true));
    node.SetName("Model::A");
    object.GetNodes()->Add(&node);
    set.Bind(&object);
    player = object.GetPlayer();
    player->SetAnimations(&set);
  }
  // FRAMETIME is global, so a value left here would leak into the next test.
  void TearDown() override { MOPRA::FRAMETIME = 0; }

  SET set;
  MOPRA::NODE node;
  MOPRA::OBJECT object;
  PLAYER* player = nullptr;
};

TEST_F(AnimationPlayer, OneSecondClipFinishesAfter63Frames)
{
  MOPRA::FRAMETIME = 16;
  player->Play(3);
  int frames = 0;
  // 62 frames of 16 ms reach 992 ms, the 63rd passes 1000 ms and finishes the clip. The limit of
  // 100 keeps a clip that never finishes from hanging the test.
  while (player->GetState(3) == PLAYER::PLAYING && frames < 100)
  {
    player->Advance(&object);
    frames++;
  }
  EXPECT_EQ(frames, 63);
  EXPECT_EQ(player->GetState(3), PLAYER::FINISHED);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 10.0f);
}

// 250 ms is a quarter of the clip, so x is 2.5. The z coordinate has neither a curve nor a default
// set and stays 0.
TEST_F(AnimationPlayer, MovesANodeThroughChannelOne)
{
  MOPRA::FRAMETIME = 250;
  player->Play(3);
  player->Advance(&object);
  EXPECT_NEAR(node.GetPosition().x, 2.5f, 1e-5);
  EXPECT_FLOAT_EQ(node.GetPosition().y, 7.0f); // the default
  EXPECT_FLOAT_EQ(node.GetPosition().z, 0.0f);
  float progress = 0;
  player->GetProgress(3, &progress);
  EXPECT_FLOAT_EQ(progress, 0.25f);
}

// Play does not restart a finished clip; its state must go back to NONE first. Playing another
// clip resets the earlier one to NONE, whereas StopAll leaves STOPPED. Setting the same set again
// still leaves one playback per clip.
TEST_F(AnimationPlayer, PlayStates)
{
  player->Play(3);
  player->SetState(3, PLAYER::FINISHED);
  player->Play(3);
  EXPECT_EQ(player->GetState(3), PLAYER::FINISHED);
  player->SetState(3, PLAYER::NONE);
  player->Play(3);
  EXPECT_EQ(player->GetState(3), PLAYER::PLAYING);
  EXPECT_EQ(player->GetPlayback(3).time, 0);
  player->Play(5);
  EXPECT_EQ(player->GetState(3), PLAYER::NONE);
  EXPECT_EQ(player->GetState(5), PLAYER::PLAYING);
  player->StopAll();
  EXPECT_EQ(player->GetState(5), PLAYER::STOPPED);
  player->SetAnimations(&set);
  EXPECT_EQ(player->GetPlaybackCount(), 2u);
}

TEST_F(AnimationPlayer, LoopingClipWraps)
{
  // Evaluate writes the wrapped time back through the pointer: 1200 - 1000 = 200, where the curve
  // gives 10 x 0.2 = 2.
  int64_t time = 1200;
  set.GetAnimation(5)->Evaluate(&time, &object);
  EXPECT_EQ(time, 200);
  EXPECT_NEAR(node.GetPosition().x, 2.0f, 1e-5);
}

TEST_F(AnimationPlayer, Progress)
{
  struct CASE
  {
    const char* name;
    int32_t id;
    int64_t start, end, time;
    float progress;
  } cases[] = {
    {"quarter", 7, 0, 1000, 250, 0.25f},
    {"one-key clip", 8, 500, 500, 250, 0.0f},
    {"id outside the set", 99, 0, 0, 250, 0.0f},
    // Times count on the file's timeline: a clip from 1 s to 3 s.
    {"later clip at its start", 10, 1000, 3000, 1000, 0.0f},
    {"later clip at its end", 11, 1000, 3000, 3000, 1.0f},
    {"later clip half way", 12, 1000, 3000, 2000, 0.5f},
  };
  for (const CASE& c : cases)
  {
    if (c.id != 99)
      set.AddAnimation(MakeClip(c.id, c.start, c.end, false));
    player->GetPlayback(c.id).time = c.time;
    // Starts at -1 so that an expected 0 proves GetProgress wrote it.
    float progress = -1;
    player->GetProgress(c.id, &progress);
    EXPECT_FLOAT_EQ(progress, c.progress) << c.name;
    player->SetProgress(c.id, 0.5f);
    // SetProgress(0.5) goes to the middle of the range, counted from the clip's start: 1000 to
    // 3000 gives 2000. A clip of no length and an unknown id have no middle, so their time stays
    // 250.
    EXPECT_EQ(player->GetPlayback(c.id).time, c.end > c.start ? (c.start + c.end) / 2 : c.time) << c.name;
  }
}

TEST_F(AnimationPlayer, UnboundChannelsTouchNoNode)
{
  CLIP* clip = MakeClip(9, 0, 1000, false, "Model::missing");
  set.AddAnimation(clip);
  // The clip joined after SetUp had bound the set, so the set is bound again. A name that matches
  // no node leaves index -1; a bound channel would have moved x to 5 at time 500.
  set.Bind(&object);
  EXPECT_EQ(clip->GetChannels()->data[0]->GetTargetIndex(), -1);
  int64_t time = 500;
  clip->Evaluate(&time, &object);
  EXPECT_EQ(node.GetPosition().x, 0.0f);
  // An animation without range shows nothing.
  CLIP empty;
  time = 10;
  empty.Evaluate(&time, &object);
  EXPECT_EQ(time, 10);
}

// Of several nodes of one name a channel takes the first; a channel bound
// before to a node no longer there keeps its index.
TEST_F(AnimationPlayer, ChannelsBindToTheFirstNodeOfTheirName)
{
  MOPRA::NODE other, twin;
  other.SetName("Model::B");
  twin.SetName("Model::A");
  MOPRA::OBJECT named;
  // List order decides the result: "Model::B" is 0, the fixture's node is 1 and its twin is 2, so
  // "Model::A" must bind to 1.
  named.GetNodes()->Add(&other);
  named.GetNodes()->Add(&node);
  named.GetNodes()->Add(&twin);
  CLIP* clip = MakeClip(9, 0, 1000, false, "Model::A");
  CLIP* lost = MakeClip(10, 0, 1000, false, "Model::C");
  lost->GetChannels()->data[0]->SetTargetIndex(2);
  set.AddAnimation(clip);
  set.AddAnimation(lost);
  set.Bind(&named);
  EXPECT_EQ(clip->GetChannels()->data[0]->GetTargetIndex(), 1);
  EXPECT_EQ(lost->GetChannels()->data[0]->GetTargetIndex(), 2);
}

TEST(AnimationSet, CopiesAreDeepAndRegistryOwnsSets)
{
  SET* set = new SET();
  set->SetName("nivra.mopra");
  set->AddAnimation(MakeClip(1, 0, 1000, true));
  set->SelectAnimation(1);
  EXPECT_TRUE(set->GetAnimation(1)->IsCurrent());
  SET copy;
  copy.CopyFrom(*set);
  CLIP* original = set->GetAnimation(1);
  CLIP* copied = copy.GetAnimation(1);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, original);
  // The copied channel is fed by the copied curve.
  EXPECT_EQ(copied->GetChannels()->data[0]->GetCurves()[0], copied->GetCurves()->data[0]);
  EXPECT_EQ(copied->GetChannels()->data[0]->GetTargetIndex(), -1);
  RegisterSet(set);
  EXPECT_EQ(GetSet("nivra.mopra"), set);
  EXPECT_EQ(GetSet("absent"), nullptr);
  EXPECT_EQ(GetRegisteredCount(), 2u);
  // The registry owns the set it was given, so the test does not delete it and must not use it
  // after this call.
  DeleteAll();
  EXPECT_EQ(GetRegisteredCount(), 0u);
}
