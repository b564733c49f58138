// The sound listener's events and bookkeeping on a real stack, with the
// silent base sound manager (the sounds themselves: aisound_gltest.cpp).
#include <gtest/gtest.h>

#include "behaviourrig.h"
#include "geometry/grpanimationlayer.h"
#include "scenexml/aiinterpolator.h"
#include "scenexml/sndanimationlistener.h"

using namespace AI;

namespace
{
// Answers false to one event code.
class REFUSER : public EVENTLOG
{
public:
  explicit REFUSER(int code) : code(code) {}
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    EVENTLOG::Notify(event, subject);
    return event != code;
  }
  int code;
};

SNDANIMATIONLISTENER* AddListener(GRPANIMATION::STACK* stack, int action, float start, float end)
{
  SNDANIMATIONLISTENER* listener = new SNDANIMATIONLISTENER();
  listener->SetAction(action);
  listener->SetLocal(true);
  listener->SetStartFrame(start);
  listener->SetEndFrame(end);
  stack->AddEvent(listener);
  return listener;
}
} // namespace

// Every third entry acts: 33 (play) on passes 3 and 6 of a looping stack.
TEST(SndAnimationListener, HitCountActsOnEveryThirdPass)
{
  BEHAVIOURRIG rig;
  GRPANIMATION::STACK* stack = rig.AddStack(1, 0.6);
  stack->GetLayers()->data[0]->SetLoopMode(GRPANIMATION::LOOP_REPEAT);
  stack->SetActive(true);
  double fps = rig.control->GetFrameRate();
  SNDANIMATIONLISTENER* listener = AddListener(stack, SNDLISTENER_PLAY, (float)(0.1 * fps), (float)(0.3 * fps));
  listener->SetHitCount(3);
  EXPECT_EQ(listener->GetSubjectType(), SNDANIMATIONLISTENER_SUBJECT_TYPE);
  EXPECT_TRUE(listener->IsDisabled());
  stack->ResetEventsAndPlay();
  EXPECT_FALSE(listener->IsDisabled());
  EVENTLOG log;
  log.Subscribe(listener);
  std::vector<int> plays;
  for (int step = 0; step < 38; step++)
  {
    size_t before = log.heard.size();
    rig.Step(0.1);
    for (size_t i = before; i < log.heard.size(); i++)
      if (log.heard[i].first == 33)
        plays.push_back(step / 6 + 1);
  }
  EXPECT_EQ(plays, (std::vector<int>{3, 6}));
}

// Refusing 33 or 34, local off, and the actions' answers to entering and
// leaving; a reset or a disabling leaves the listener enabled.
TEST(SndAnimationListener, ActionsVetoesAndResets)
{
  BEHAVIOURRIG rig;
  GRPANIMATION::STACK* stack = rig.AddStack(1, 0.6);
  SNDANIMATIONLISTENER* listener = AddListener(stack, SNDLISTENER_STOPATEND, 0, 1);
  REFUSER refuser(33);
  refuser.Subscribe(listener);
  listener->Play();
  listener->SetLocal(false);
  listener->Play();
  listener->Stop();
  EXPECT_EQ(refuser.From(listener), (std::vector<int>{33, 33, 34}));
  // Action 2: entering does nothing of its own, leaving stops.
  listener->SetEnabled(true);
  refuser.heard.clear();
  listener->Trigger(0);
  EXPECT_EQ(refuser.From(listener), (std::vector<int>{10}));
  listener->Leave(0);
  EXPECT_EQ(refuser.From(listener), (std::vector<int>{10, 34}));
  listener->SetEnabled(false);
  EXPECT_FALSE(listener->IsDisabled());
  stack->ResetEventsAndPlay();
  EXPECT_FALSE(listener->IsDisabled());
  // No sound manager sound: nothing to resolve or add.
  listener->SetAction(SNDLISTENER_PLAY);
  listener->SetSample(GRPSTRING(u"missing.wav"));
  EXPECT_FALSE(listener->Resolve());
  EXPECT_FALSE(listener->AddSample(3, GRPSTRING(u"missing.wav")));
  EXPECT_EQ(listener->GetSampleName().Compare(u"missing.wav"), 0);
  listener->SetAction(SNDLISTENER_PLAYLIST);
  EXPECT_TRUE(listener->Resolve());
  EXPECT_TRUE(listener->GetSampleName().IsEmpty());
}

// The controller hears type-7 events and every playlist listener, whatever
// its type; their 10, 33 and 34 reach the logic.
TEST(SndAnimationListener, ControllersSubscribeToPlaylistListeners)
{
  BEHAVIOURRIG rig;
  GRPANIMATION::STACK* stack = rig.AddStack(1, 0.6);
  SNDANIMATIONLISTENER* playlist = AddListener(stack, SNDLISTENER_PLAYLIST, 0, 1);
  playlist->SetType(GRPANIMATION::EVENTTYPE_STOPATSTART);
  SNDANIMATIONLISTENER* single = AddListener(stack, SNDLISTENER_PLAY, 0, 1);
  rig.controller->SubscribeAnimationEvents();
  playlist->SetEnabled(true);
  single->SetEnabled(true);
  rig.log.heard.clear();
  playlist->Trigger(0);
  playlist->Stop();
  single->Trigger(0);
  EXPECT_EQ(rig.log.From(playlist), (std::vector<int>{10, 33, 34}));
  EXPECT_TRUE(rig.log.From(single).empty());
}

// Where a progress counter starts its sound: the value's share of the
// maximum, 0 without a positive maximum, clamped to the whole sound.
TEST(SndAnimationListener, ProgressSoundOffsets)
{
  struct
  {
    float value, maximum;
    int32_t offset;
  } cases[] = {{25, 100, 11025}, {0, 100, 0}, {-5, 100, 0}, {150, 100, 44100}, {25, 0, 0}, {25, -10, 0}};
  for (const auto& c : cases)
  {
    INTERPOLATOR counter(INTERPOLATOR_CURVE);
    counter.SetMaximum(c.maximum);
    counter.SetValue(c.value);
    EXPECT_EQ(counter.SoundOffset(44100), c.offset) << c.value << " of " << c.maximum;
  }
}
