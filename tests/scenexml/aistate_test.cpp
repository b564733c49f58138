/*
 * Checks how a behaviour state plays the animations of its track and when it may be left for
 * another. Most tests enter a state through the rig's controller, then advance it with rig steps
 * or direct Update calls; the leave rule is checked on bare states without a rig. A rig step moves
 * the hand clock first, then the stacks, then the logic, so the state sees a take's end in the
 * same step. Results are read from the rig's log by sender, and from the track and animation
 * fields directly.
 */
#include <gtest/gtest.h>

#include "behaviourrig.h"
#include "geometry/grpanimationevent.h"
#include "scenexml/aitrack.h"

using namespace AI;

TEST(AiState, PassesRepeatThenTheTrackMovesOn)
{
  BEHAVIOURRIG rig;
  rig.AddStack(1);
  rig.AddStack(2);
  STATE* state = new STATE(1);
  ANIMATION* first = new ANIMATION(1, 3, -1);
  ANIMATION* second = new ANIMATION(2, 1, -1);
  state->AddAnimation(first);
  state->AddAnimation(second);
  rig.controller->AddState(1, state);
  rig.controller->SetDefaultState(1);
  rig.controller->ResetState();
  // The 0.9 s take needs two steps of 0.5 s, so three passes use up exactly these six steps. Event
  // 13 closes a pass with more to come and 12 the last one, hence 13, 13, 12.
  for (int i = 0; i < 6; i++)
    rig.Step();
  EXPECT_EQ(rig.log.From(first), (std::vector<int>{13, 13, 12}));
  EXPECT_EQ(rig.log.From(second), (std::vector<int>{10}));
  EXPECT_EQ(state->GetTracks()->data[0]->current, 1u);
  // The pass count starts again from 0 for the second animation instead of carrying over the first
  // one's.
  EXPECT_EQ(state->GetTracks()->data[0]->passes, 0);
  EXPECT_TRUE(rig.control->GetStack(2)->IsActive());
}

TEST(AiState, OnEndPauseHoldsAndSetsFinished)
{
  BEHAVIOURRIG rig;
  STATE* held = rig.AddState(1, {1}, ACCEPT_FINISHED, {2});
  rig.AddState(2, {2}, ACCEPT_ALWAYS, {1});
  ANIMATION* animation = held->GetTracks()->data[0]->GetAnimations()->data[0];
  animation->onEnd = ACTION_PAUSE;
  rig.controller->SetDefaultState(1);
  rig.controller->ResetState();
  // State 2 is in the accepted list, but ACCEPT_FINISHED also needs the finished flag, which is
  // still false here.
  EXPECT_FALSE(held->CanLeaveTo(rig.controller->FindState(2)));
  EXPECT_FALSE(rig.controller->ChangeState(2));
  // Drops what entering the state logged, so the comparison below holds only the events of the two
  // steps.
  rig.log.heard.clear();
  rig.Step();
  rig.Step();
  EXPECT_TRUE(animation->finished);
  EXPECT_EQ(rig.controller->GetCurrentStateId(), 1u);
  EXPECT_EQ(rig.log.From(held), (std::vector<int>{17, 12}));
  EXPECT_TRUE(rig.controller->ChangeState(2));
}

TEST(AiState, CanLeaveToLooksAtTheFirstTracksLastAnimation)
{
  struct CASE
  {
    const char* name;
    int tracks;        // 0 none, 1 an empty first track, 2 two animations
    int accept;        // of the last animation
    bool finished;     // of the last animation
    bool listed;       // target in the accepted list
    bool expected;
  };
  // With no animation to ask, the state lets go without looking at the list. Otherwise both the
  // accept mode and the list must agree: an empty list refuses even ACCEPT_ALWAYS.
  const CASE cases[] = {
    {"no tracks", 0, ACCEPT_NEVER, false, false, true},
    {"empty first track", 1, ACCEPT_NEVER, false, false, true},
    {"never", 2, ACCEPT_NEVER, true, true, false},
    {"always, listed", 2, ACCEPT_ALWAYS, false, true, true},
    {"always, not listed", 2, ACCEPT_ALWAYS, false, false, false},
    {"finished, not yet", 2, ACCEPT_FINISHED, false, true, false},
    {"finished, done", 2, ACCEPT_FINISHED, true, true, true},
    {"finished, done, not listed", 2, ACCEPT_FINISHED, true, false, false},
  };
  for (const CASE& c : cases)
  {
    STATE state(1);
    STATE target(2);
    if (c.tracks >= 1)
      state.AddTrack(new TRACK());
    if (c.tracks == 2)
    {
      // The current (first) animation always lets go: only the last counts.
      ANIMATION* current = new ANIMATION(1, 1, -1);
      current->accept = ACCEPT_ALWAYS;
      ANIMATION* last = new ANIMATION(2, 1, -1);
      last->accept = c.accept;
      last->finished = c.finished;
      state.AddAnimation(current);
      state.AddAnimation(last);
    }
    if (c.listed)
      state.GetAccepted()->Add(2);
    EXPECT_EQ(state.CanLeaveTo(&target), c.expected) << c.name;
    // A null target is refused even in the rows without animations, where a real target passes.
    EXPECT_FALSE(state.CanLeaveTo(nullptr)) << c.name;
  }
}

TEST(AiState, EnterRewindsEveryAnimationAndSkipsANoStackKey)
{
  BEHAVIOURRIG rig;
  GRPANIMATION::STACK* later = rig.AddStack(2);
  // Half a second in, so that reading 0 after entry proves the rewind reached an animation that is
  // not the current one.
  later->GetLayers()->data[0]->SetTime(GRPANIMATION::TICKS_PER_SECOND / 2);
  STATE* state = new STATE(1);
  state->AddAnimation(new ANIMATION(NO_STACK, 1, -1));
  state->AddAnimation(new ANIMATION(2, 1, -1));
  rig.controller->AddState(1, state);
  EXPECT_TRUE(rig.controller->SetStateById(1));
  EXPECT_EQ(later->GetLayers()->data[0]->GetTime(), 0);
  // The first animation has no stack: the state holds on it.
  EXPECT_EQ(state->Update(), 1);
  EXPECT_EQ(state->GetTracks()->data[0]->current, 0u);
}

TEST(AiState, TrackPastItsAnimationsRunsOutAtOnce)
{
  BEHAVIOURRIG rig;
  STATE* state = rig.AddState(1, {1}, ACCEPT_ALWAYS);
  rig.controller->SetStateById(1);
  EXPECT_EQ(state->Update(), 1);
  // The track has one animation, at index 0, so 1 is just past the end and Update answers 0
  // instead of 1.
  state->GetTracks()->data[0]->current = 1;
  EXPECT_EQ(state->Update(), 0);
}

// A milestone index past the stack's events enables nothing and reads
// nothing past the list; one within it enables that event.
TEST(AiState, MilestonePastTheEventsIsIgnored)
{
  // Two events make 0 and 1 the valid indexes: 5 and -2 lie outside, 2 is the first past the end,
  // and only 1 enables an event.
  const int milestones[] = {5, -2, 2, 1};
  for (int milestone : milestones)
  {
    BEHAVIOURRIG rig;
    GRPANIMATION::STACK* stack = rig.AddStack(1);
    GRPANIMATION::EVENT* events[2] = {new GRPANIMATION::EVENT(), new GRPANIMATION::EVENT()};
    for (GRPANIMATION::EVENT* event : events)
      stack->AddEvent(event);
    STATE* state = new STATE(1);
    state->AddAnimation(new ANIMATION(1, 1, milestone));
    rig.controller->AddState(1, state);
    rig.controller->SetStateById(1);
    EXPECT_TRUE(events[0]->IsDisabled()) << milestone;
    EXPECT_EQ(events[1]->IsDisabled(), milestone != 1) << milestone;
  }
}
