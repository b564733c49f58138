#ifndef MOPRA_TESTS_SCENEXML_BEHAVIOURRIG_H
#define MOPRA_TESTS_SCENEXML_BEHAVIOURRIG_H

#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/grpobserver.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpobject.h"
#include "platform/mopratimer.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/aistate.h"
#include "scenexml/aiunsubscribe.h"

// A clock the test moves by hand.
class HANDTIMER : public MOPRA::TIMER
{
public:
  uint64_t GetTicks() override { return now; }
  uint64_t now = 1000;
};

// Records (event, sender) pairs.
class EVENTLOG : public GRPOBSERVER
{
public:
  ~EVENTLOG() override { AI::UnsubscribeAll(this); }
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    heard.emplace_back(event, subject);
    return true;
  }
  // The events sent by sender, in order.
  std::vector<int> From(GRPSUBJECT* sender) const
  {
    std::vector<int> out;
    for (const auto& e : heard)
      if (e.second == sender)
        out.push_back(e.first);
    return out;
  }
  int Count(int event) const
  {
    int n = 0;
    for (const auto& e : heard)
      n += e.first == event;
    return n;
  }
  std::vector<std::pair<int, GRPSUBJECT*>> heard;
};

// An object with an animation control on a hand clock, a logic with one
// controller, and a log observing the logic.
struct BEHAVIOURRIG
{
  BEHAVIOURRIG()
  {
    control = new GRPANIMATION::CONTROL();
    clock = new HANDTIMER();
    control->SetTimer(clock);
    object.SetAnimationControl(control);
    control->Start();
    logic = new AI::LOGIC();
    object.SetLogic(logic);
    controller = new AI::CONTROLLER();
    controller->SetObject(&object);
    logic->AddController(controller);
    log.Subscribe(logic);
  }

  // A take of 0.9 s with one playing layer: two half-second steps finish it.
  GRPANIMATION::STACK* AddStack(uint32_t key, double seconds = 0.9)
  {
    GRPANIMATION::STACK* stack = new GRPANIMATION::STACK();
    GRPANIMATION::LAYER* layer = new GRPANIMATION::LAYER();
    stack->AddLayer(layer);
    stack->SetLocalStop((int64_t)(seconds * (double)GRPANIMATION::TICKS_PER_SECOND));
    stack->SetLoopMode(GRPANIMATION::LOOP_ONCE);
    layer->Play();
    control->AddStack(stack, key);
    return stack;
  }

  // A state of one track playing the stacks of keys (made when missing),
  // one pass each; its last animation has the accept mode.
  AI::STATE* AddState(uint32_t id, std::initializer_list<uint32_t> keys, int accept,
                      std::initializer_list<uint32_t> accepted = {}, std::initializer_list<uint32_t> rejected = {})
  {
    AI::STATE* state = new AI::STATE(id);
    for (uint32_t key : keys)
    {
      if (!control->GetStack(key))
        AddStack(key);
      AI::ANIMATION* animation = new AI::ANIMATION(key, 1, -1);
      animation->accept = accept;
      state->AddAnimation(animation);
    }
    for (uint32_t a : accepted)
      state->GetAccepted()->Add(a);
    for (uint32_t r : rejected)
      state->GetRejected()->Add(r);
    controller->AddState(id, state);
    return state;
  }

  // One frame: the clock moves, the stacks advance, the logic steps.
  void Step(double seconds = 0.5)
  {
    clock->now += (uint64_t)(seconds * 1e6);
    control->Update();
    logic->Update(nullptr);
  }

  GRPOBJECT object;
  GRPANIMATION::CONTROL* control;
  HANDTIMER* clock;
  AI::LOGIC* logic;
  AI::CONTROLLER* controller;
  EVENTLOG log;
};

#endif
