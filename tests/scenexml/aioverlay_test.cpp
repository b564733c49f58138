#include <gtest/gtest.h>

#include "behaviourrig.h"
#include "scenexml/aicommand.h"
#include "scenexml/aioverlay.h"

using namespace AI;

namespace
{
// A rig whose state 1 plays stack 1; overlays play stacks of their own id.
struct OVERLAYRIG : BEHAVIOURRIG
{
  OVERLAY* AddOverlay(uint32_t id, int status, std::initializer_list<uint32_t> required = {})
  {
    if (!control->GetStack(id))
      AddStack(id);
    OVERLAY* overlay = new OVERLAY();
    overlay->SetStackKey(id);
    overlay->SetStatus(status);
    overlay->SetInitialStatus(status);
    for (uint32_t key : required)
      overlay->GetRequires()->Add(key);
    controller->AddOverlay(id, overlay);
    return overlay;
  }

  void EnterState()
  {
    AddState(1, {1}, ACCEPT_ALWAYS);
    controller->SetDefaultState(1);
    controller->ResetState();
  }
};
} // namespace

// One step of each status, with and without a current state, with the gate
// passed (stack 1 required) or not (stack 9 required).
TEST(AiOverlay, StatusRules)
{
  struct CASE
  {
    int status;
    bool state;
    uint32_t required; // 0 none
    int after;
    std::vector<int> events;
    bool active; // the overlay's stack after the step (set active before)
  } cases[] = {
      {1, true, 1, 2, {10, 10}, true},  {1, true, 9, 2, {10}, true},
      {1, false, 0, 2, {10}, true},     {3, true, 1, 3, {}, true},
      {3, false, 0, 3, {}, true},       {4, true, 0, 7, {}, false},
      {4, false, 0, 4, {}, true},       {6, true, 1, 6, {}, false},
      {6, true, 9, 6, {}, true},        {6, false, 0, 6, {}, true},
      {7, true, 0, 7, {}, false},       {7, false, 0, 7, {}, true},
      {5, true, 0, 5, {}, true},
  };
  for (const CASE& c : cases)
  {
    OVERLAYRIG rig;
    if (c.state)
      rig.EnterState();
    OVERLAY* overlay = c.required ? rig.AddOverlay(5, c.status, {c.required}) : rig.AddOverlay(5, c.status);
    GRPANIMATION::STACK* stack = rig.control->GetStack(5);
    stack->SetActive(true);
    rig.Step(0);
    EXPECT_EQ(overlay->GetStatus(), c.after) << c.status << " state " << c.state << " gate " << c.required;
    EXPECT_EQ(rig.log.From(overlay), c.events) << c.status << " state " << c.state << " gate " << c.required;
    EXPECT_EQ(stack->IsActive(), c.active) << c.status << " state " << c.state << " gate " << c.required;
  }
}

// loops 2 on a repeating stack: 13 once, then 12, then inactive; a stack
// that does not repeat finishes after its first pass whatever loops says;
// with no state a repeating overlay keeps counting without restarting.
TEST(AiOverlay, PassesAreCountedByTheStacksLoopMode)
{
  {
    OVERLAYRIG rig;
    rig.EnterState();
    OVERLAY* overlay = rig.AddOverlay(5, OVERLAY_STARTED);
    overlay->loops = 2;
    rig.control->GetStack(5)->SetLoopMode(GRPANIMATION::LOOP_REPEAT);
    for (int i = 0; i < 5; i++)
      rig.Step();
    EXPECT_EQ(rig.log.From(overlay), (std::vector<int>{10, 10, 13, 12}));
    EXPECT_EQ(overlay->GetStatus(), OVERLAY_FINISHED);
    rig.Step(0);
    EXPECT_EQ(overlay->GetStatus(), OVERLAY_INACTIVE);
    EXPECT_FALSE(rig.control->GetStack(5)->IsActive());
  }
  {
    OVERLAYRIG rig;
    rig.EnterState();
    OVERLAY* overlay = rig.AddOverlay(5, OVERLAY_PLAYING);
    overlay->loops = 5;
    // The first step makes the stack active; two more finish it.
    for (int i = 0; i < 3; i++)
      rig.Step();
    EXPECT_EQ(rig.log.From(overlay), (std::vector<int>{12}));
    EXPECT_EQ(overlay->GetStatus(), OVERLAY_FINISHED);
  }
  {
    OVERLAYRIG rig;
    OVERLAY* overlay = rig.AddOverlay(5, OVERLAY_PLAYING);
    rig.control->GetStack(5)->SetLoopMode(GRPANIMATION::LOOP_REPEAT);
    for (int i = 0; i < 4; i++)
      rig.Step();
    EXPECT_EQ(overlay->GetStatus(), OVERLAY_PLAYING);
    EXPECT_EQ(overlay->loopCount, 3);
    EXPECT_TRUE(rig.log.From(overlay).empty());
  }
}

// A finished overlay hands its statuses on: 1 starts the other overlay, 7
// deactivates it; ids without a stack or without an overlay are ignored.
TEST(AiOverlay, AttachmentsHandStatusesOn)
{
  OVERLAYRIG rig;
  rig.EnterState();
  OVERLAY* finished = rig.AddOverlay(5, OVERLAY_FINISHED);
  OVERLAY* started = rig.AddOverlay(6, OVERLAY_INACTIVE);
  OVERLAY* stopped = rig.AddOverlay(7, OVERLAY_PLAYING);
  rig.AddStack(8); // a stack without overlay
  finished->GetAttachments()->Add(6, OVERLAY_STARTED);
  finished->GetAttachments()->Add(7, OVERLAY_INACTIVE);
  finished->GetAttachments()->Add(8, OVERLAY_STARTED);
  finished->GetAttachments()->Add(99, OVERLAY_STARTED);
  rig.control->GetStack(7)->SetActive(true);
  rig.Step(0);
  EXPECT_EQ(finished->GetStatus(), OVERLAY_INACTIVE);
  // Started by the attachment, then moved to playing by its own step.
  EXPECT_EQ(started->GetStatus(), OVERLAY_PLAYING);
  EXPECT_EQ(rig.log.From(started), (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(stopped->GetStatus(), OVERLAY_INACTIVE);
  EXPECT_FALSE(rig.control->GetStack(7)->IsActive());
}

// Overlays that hand each other "stopped" do not recurse without end.
TEST(AiOverlay, StopCycleEndsAndBothStayStopped)
{
  OVERLAYRIG rig;
  rig.EnterState();
  OVERLAY* a = rig.AddOverlay(5, OVERLAY_STOPPED);
  OVERLAY* b = rig.AddOverlay(6, OVERLAY_PLAYING);
  a->GetAttachments()->Add(6, OVERLAY_STOPPED);
  b->GetAttachments()->Add(5, OVERLAY_STOPPED);
  rig.Step(0);
  rig.Step(0);
  EXPECT_EQ(a->GetStatus(), OVERLAY_STOPPED);
  EXPECT_EQ(b->GetStatus(), OVERLAY_STOPPED);
  EXPECT_TRUE(rig.controller->ApplyAttachments(rig.controller->GetCurrentState(), a));
}

// The operations offered to callers, with a state and a missing stack, and
// the changeoverlay command.
TEST(AiOverlay, OperationsAndChangeOverlayCommand)
{
  OVERLAYRIG rig;
  rig.EnterState();
  STATE* state = rig.controller->GetCurrentState();
  OVERLAY* overlay = rig.AddOverlay(5, OVERLAY_PLAYING);
  GRPANIMATION::STACK* stack = rig.control->GetStack(5);
  EXPECT_TRUE(rig.controller->PauseOverlay(state, overlay));
  EXPECT_EQ(overlay->GetStatus(), OVERLAY_PAUSED);
  EXPECT_FALSE(stack->IsActive());
  EXPECT_TRUE(rig.controller->RestartOverlay(state, overlay));
  EXPECT_EQ(overlay->GetStatus(), OVERLAY_STARTED);
  EXPECT_TRUE(stack->IsActive());
  EXPECT_TRUE(rig.controller->FinishOverlay(state, overlay));
  EXPECT_EQ(overlay->GetStatus(), OVERLAY_FINISHED);
  EXPECT_EQ(rig.log.From(overlay), (std::vector<int>{13, 12}));
  OVERLAY orphan;
  orphan.SetStackKey(42);
  EXPECT_FALSE(rig.controller->StartOverlay(state, &orphan));
  EXPECT_FALSE(rig.controller->DeactivateOverlay(state, &orphan));
  EXPECT_EQ(orphan.GetStatus(), OVERLAY_INACTIVE);
  EXPECT_TRUE(rig.controller->StartOverlay(nullptr, &orphan));

  COMMAND* command = new COMMAND();
  command->type = COMMAND_CHANGEOVERLAY;
  command->key = 40;
  command->overlayStatus.Add(5, OVERLAY_STOPPED);
  command->overlayStatus.Add(77, OVERLAY_STARTED);
  rig.controller->GetCommands()->Add(40, command);
  EXPECT_TRUE(rig.controller->ExecuteCommandByKey(40));
  EXPECT_EQ(overlay->GetStatus(), OVERLAY_STOPPED);
  overlay->SetName(u"blink");
  EXPECT_EQ(rig.controller->GetOverlayByName(GRPSTRING(u"blink")), overlay);
}
