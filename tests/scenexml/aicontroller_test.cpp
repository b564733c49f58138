/*
 * Drives a behaviour controller through a rig that records the events it sends. ChangeState acts
 * at once or is refused, while PushState queues an id until a later step finds the current state
 * willing to let it in. Commands reach the same operations by key number, or through the buttons
 * of a keyboard passed to the logic's update. The two tables build a new rig for each row, so no
 * state, queue or variable carries over between cases.
 */
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "behaviourrig.h"
#include "geometry/grpanimationevent.h"
#include "platform/moprafactory.h"
#include "platform/windows/inpwindowsdevicekeyboard.h"
#include "scenexml/aicommand.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aitrack.h"

using namespace AI;

namespace
{
// States: 1 default (always, to 2 and 3), 2 (never; rejects 4),
// 3 (always, to 1), 4 (always, to 1).
void BuildFourStates(BEHAVIOURRIG& rig)
{
  rig.AddState(1, {1}, ACCEPT_ALWAYS, {2, 3});
  // State 2 rejects 4 but has 3 in neither list; the cases below use this to tell a dropped push
  // from one that keeps waiting.
  rig.AddState(2, {2}, ACCEPT_NEVER, {}, {4});
  rig.AddState(3, {3}, ACCEPT_ALWAYS, {1});
  rig.AddState(4, {4}, ACCEPT_ALWAYS, {1});
  rig.controller->SetDefaultState(1);
}

// The caller adds the command to the controller's table under the same key. The target is a state
// id for changestate and pushstate.
COMMAND* Command(int type, uint32_t key, uint32_t target)
{
  COMMAND* command = new COMMAND();
  command->type = type;
  command->key = key;
  command->target = target;
  return command;
}
} // namespace

TEST(AiController, StateChangeRules)
{
  struct CASE
  {
    const char* name;
    bool reset;                           // enter the default state first
    std::function<bool(BEHAVIOURRIG&)> run; // its result is checked
    // False does not mean that nothing happened: with no current state, ChangeState(2) enters 2
    // and still answers false.
    bool result;
    uint32_t current;
    int pending;
    std::vector<int> entered;             // ids of states that sent 10, in order
  };
  const CASE cases[] = {
    {"to the current state", true, [](BEHAVIOURRIG& r) { return r.logic->ChangeState(1); }, true, 1, 0, {}},
    {"to an unknown id", true, [](BEHAVIOURRIG& r) { return r.logic->ChangeState(9); }, false, 1, 0, {}},
    {"while none is current", false, [](BEHAVIOURRIG& r) { return r.logic->ChangeState(2); }, false, 2, 0, {2}},
    {"allowed", true, [](BEHAVIOURRIG& r) { return r.logic->ChangeState(2); }, true, 2, 0, {2}},
    {"refused by accept never", true,
     [](BEHAVIOURRIG& r) {
       r.logic->ChangeState(2);
       return r.logic->ChangeState(1);
     },
     false, 2, 0, {2}},
    {"pushed rejected state dropped", true,
     [](BEHAVIOURRIG& r) {
       r.logic->ChangeState(2);
       // The push itself is accepted; the next step finds 4 among the rejected ids of state 2 and
       // takes it off the queue, so 0 are pending.
       r.logic->PushState(4);
       r.Step(0.1);
       return true;
     },
     true, 2, 0, {2}},
    {"pushed state neither allowed nor rejected stays", true,
     [](BEHAVIOURRIG& r) {
       r.logic->ChangeState(2);
       r.logic->PushState(3);
       r.Step(0.1);
       return true;
     },
     true, 2, 1, {2}},
    {"queued state waits for the default state", true,
     [](BEHAVIOURRIG& r) {
       r.logic->ChangeState(2);
       r.logic->PushState(3);
       // State 2 accepts nothing while it plays, so 3 has to outlast both 2 and the change back to
       // 1. That gives the three entries 2, 1, 3.
       r.Step();
       r.Step(); // 2 runs out: back to the default state, 3 still queued
       bool waited = r.logic->GetState() == 1 && r.logic->GetPendingState() == 1;
       r.Step(0.1); // the default state lets 3 in
       return waited;
     },
     true, 3, 0, {2, 1, 3}},
    {"default state re-enters itself", true,
     [](BEHAVIOURRIG& r) {
       // The first entry, made by the reset, is cleared from the log before the case runs, so the
       // single 1 expected here is the state entering itself again.
       r.Step();
       r.Step();
       return true;
     },
     true, 1, 0, {1}},
    {"unknown pushed id dropped", true,
     [](BEHAVIOURRIG& r) {
       r.logic->PushState(9);
       r.Step(0.1);
       return true;
     },
     true, 1, 0, {}},
    {"logic PushState queues twice", true,
     [](BEHAVIOURRIG& r) {
       // The logic's PushState does not look for duplicates, so the same id counts twice as
       // pending.
       r.logic->PushState(3);
       r.logic->PushState(3);
       return true;
     },
     true, 1, 2, {}},
    {"command pushstate queues once", true,
     [](BEHAVIOURRIG& r) {
       COMMAND* command = Command(COMMAND_PUSHSTATE, INPBUTTON::KEY_P, 3);
       r.controller->GetCommands()->Add(command->key, command);
       r.controller->ExecuteCommandByKey(INPBUTTON::KEY_P);
       // The second run finds 3 already queued and adds nothing, yet still answers true: the
       // result says that a command was found, not that the queue grew.
       return r.controller->ExecuteCommandByKey(INPBUTTON::KEY_P);
     },
     true, 1, 1, {}},
    {"command changestate", true,
     [](BEHAVIOURRIG& r) {
       COMMAND* command = Command(COMMAND_CHANGESTATE, INPBUTTON::KEY_C, 3);
       r.controller->GetCommands()->Add(command->key, command);
       return r.controller->ExecuteCommandByKey(INPBUTTON::KEY_C);
     },
     true, 3, 0, {3}},
    {"no command under the key", true, [](BEHAVIOURRIG& r) { return r.controller->ExecuteCommandByKey(INPBUTTON::KEY_Z); },
     false, 1, 0, {}},
  };
  for (const CASE& c : cases)
  {
    BEHAVIOURRIG rig;
    BuildFourStates(rig);
    if (c.reset)
      rig.controller->ResetState();
    // Forget the events of the reset, so that entered holds what the case itself caused.
    rig.log.heard.clear();
    EXPECT_EQ(c.run(rig), c.result) << c.name;
    EXPECT_EQ(rig.logic->GetState(), c.current) << c.name;
    EXPECT_EQ(rig.logic->GetPendingState(), c.pending) << c.name;
    std::vector<int> entered;
    // Overlays send event 10 as well, and the cast to STATE is valid for states alone, so the
    // subject type is checked first.
    for (const auto& e : rig.log.heard)
      if (e.first == 10 && e.second->GetSubjectType() == STATE_SUBJECT_TYPE)
        entered.push_back((int)static_cast<STATE*>(e.second)->GetId());
    EXPECT_EQ(entered, c.entered) << c.name;
  }
}

TEST(AiController, ResetEntersTheDefaultStateAndReportsFalse)
{
  BEHAVIOURRIG rig;
  BuildFourStates(rig);
  // The reset enters its state while none is current, which answers false just as a forced
  // ChangeState does. Callers must look at the current id to see whether it worked.
  EXPECT_FALSE(rig.controller->ResetState());
  EXPECT_EQ(rig.controller->GetCurrentStateId(), 1u);
  EXPECT_TRUE(rig.control->GetStack(1)->IsActive());
  // A logic without controllers answers with nothing done.
  LOGIC empty;
  EXPECT_FALSE(empty.ChangeState(1));
  EXPECT_EQ(empty.GetState(), 0u);
  EXPECT_EQ(empty.GetPendingState(), 0);
}

// Falling back to a default state that does not exist must not leave the
// controller's mutex held: another thread can still change the state.
TEST(AiController, MissingDefaultStateLeavesTheMutexFree)
{
  ASSERT_NE(MOPRA::FACTORY::GetInstance(), nullptr);
  BEHAVIOURRIG rig;
  rig.AddState(2, {2}, ACCEPT_ALWAYS);
  rig.controller->SetDefaultState(7);
  // No state has the id 7, so each step that falls back to the default finds nothing and the
  // current id stays 0.
  rig.Step(0.1);
  rig.Step(0.1);
  EXPECT_EQ(rig.controller->GetCurrentStateId(), 0u);
  // This must run on a second thread: if the mutex were a recursive one still held by this thread,
  // a call from here would get through and show nothing.
  auto other = std::async(std::launch::async, [&rig] { return rig.controller->ChangeState(2); });
  // A bounded wait turns a blocked call into a failed check.
  ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(other.get()); // forced in while none was current
  EXPECT_EQ(rig.controller->GetCurrentStateId(), 2u);
}

TEST(AiController, AlterPropertyConvertsToEachVariableKind)
{
  BEHAVIOURRIG rig;
  KVAR* i32 = new KVAR();
  i32->Set((int32_t)0);
  KVAR* f = new KVAR();
  f->Set(0.0f);
  KVAR* d = new KVAR();
  d->Set(0.0);
  KVAR* text = new KVAR();
  text->Set(std::string("x"));
  KVAR* u64 = new KVAR();
  u64->Set((uint64_t)0);
  rig.controller->GetVariables()->Add(1, i32);
  rig.controller->GetVariables()->Add(2, f);
  rig.controller->GetVariables()->Add(3, d);
  rig.controller->GetVariables()->Add(4, text);
  rig.controller->GetVariables()->Add(5, u64);
  COMMAND* command = Command(COMMAND_ALTERPROPERTY, INPBUTTON::KEY_V, 0);
  for (uint32_t id = 1; id <= 6; id++) // 6 is unknown: skipped
  {
    KVAR* value = new KVAR();
    // 42.75 has an exact float value and a fraction, so the kinds can be told apart: the integers
    // cut it to 42, float and double keep it whole.
    value->Set(42.75);
    command->values.Add(id, value);
  }
  rig.controller->GetCommands()->Add(command->key, command);
  EXPECT_TRUE(rig.controller->ExecuteCommandByKey(INPBUTTON::KEY_V));
  // Six values are sent and five ids are known, so five events are expected. A variable keeps its
  // own kind although each value arrives as a double.
  EXPECT_EQ(rig.log.Count(EVENT_VARIABLE_ALTERED), 5);
  EXPECT_EQ(i32->GetType(), KVAR::INT32);
  EXPECT_EQ(i32->GetInt(), 42);
  EXPECT_EQ(f->GetType(), KVAR::FLOAT);
  EXPECT_FLOAT_EQ(f->GetFloat(), 42.75f);
  EXPECT_EQ(d->GetType(), KVAR::DOUBLE);
  EXPECT_DOUBLE_EQ(d->GetDouble(), 42.75);
  EXPECT_EQ(text->GetType(), KVAR::TEXT8);
  EXPECT_EQ(u64->GetType(), KVAR::UINT64);
  EXPECT_EQ(u64->GetUInt64(), 42u);
}

TEST(AiController, CommandsRunFromAPressedKeyboardKey)
{
  // What one update with the key pressed must leave behind for a command type.
  struct CASE
  {
    int type;
    uint32_t expectedState;
    int pending;
    int altered;
    int overlayStatus;
  };
  const CASE cases[] = {
    {COMMAND_CHANGESTATE, 3, 0, 0, OVERLAY_INACTIVE},
    {COMMAND_PUSHSTATE, 1, 1, 0, OVERLAY_INACTIVE},
    {COMMAND_ALTERPROPERTY, 1, 0, 1, OVERLAY_INACTIVE},
    {COMMAND_CHANGEOVERLAY, 1, 0, 0, OVERLAY_STOPPED},
  };
  for (const CASE& c : cases)
  {
    BEHAVIOURRIG rig;
    BuildFourStates(rig);
    rig.controller->ResetState();
    KVAR* variable = new KVAR();
    variable->Set((int32_t)1);
    rig.controller->GetVariables()->Add(8, variable);
    // Every row gets the same target, value and overlay status, so a command that used a part
    // meant for another type would show up in the columns it should leave alone.
    COMMAND* command = Command(c.type, INPBUTTON::KEY_K, 3);
    KVAR* value = new KVAR();
    value->Set((int32_t)5);
    command->values.Add(8, value);
    command->overlayStatus.Add(9, OVERLAY_STOPPED);
    rig.AddStack(9);
    OVERLAY* overlay = new OVERLAY();
    overlay->SetStackKey(9);
    overlay->SetStatus(OVERLAY_INACTIVE);
    rig.controller->AddOverlay(9, overlay);
    rig.controller->GetCommands()->Add(command->key, command);
    INPWINDOWSDEVICEKEYBOARD keyboard(nullptr);
    // Not pressed: nothing runs.
    rig.logic->Update(&keyboard);
    EXPECT_EQ(rig.logic->GetState(), 1u) << c.type;
    ASSERT_NE(keyboard.GetButton(INPBUTTON::KEY_K), nullptr);
    // The button state is set by hand, so no real key press or window is needed. The update before
    // this one showed that the command alone does nothing.
    keyboard.GetButton(INPBUTTON::KEY_K)->SetState(2);
    rig.logic->Update(&keyboard);
    EXPECT_EQ(rig.logic->GetState(), c.expectedState) << c.type;
    // A pushed state is still queued after this update, even though state 1 lets 3 in; entering it
    // is left to a later step.
    EXPECT_EQ(rig.logic->GetPendingState(), c.pending) << c.type;
    EXPECT_EQ(rig.log.Count(EVENT_VARIABLE_ALTERED), c.altered) << c.type;
    // The variable starts at 1 and the command carries 5, so a row that alters nothing must still
    // read 1.
    EXPECT_EQ(variable->GetInt(), c.altered ? 5 : 1) << c.type;
    EXPECT_EQ(overlay->GetStatus(), c.overlayStatus) << c.type;
    keyboard.ForgetScreen();
  }
}
