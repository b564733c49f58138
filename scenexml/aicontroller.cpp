/*
 * Steps an object's animation states and takes the requests that change them. Update runs the
 * state step and then the overlay step, so overlays already see the state chosen in that frame.
 * Requests go one of two ways: ChangeState, SetStateById and SetState act at once under the mutex,
 * while pushed and interrupting ids wait in pendingStates until UpdateState looks at the front
 * one. A command found by its key goes one of these ways, or writes overlay statuses or variables.
 * Without an object Update does nothing.
 */
#include "scenexml/aicontroller.h"

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpobject.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "scenexml/aicommand.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aistate.h"
#include "scenexml/aiunsubscribe.h"
#include "scenexml/sndanimationlistener.h"

namespace AI
{
namespace
{
// Assigns value to variable in the variable's own kind.
void AssignConverting(KVAR* variable, KVAR* value)
{
  switch (variable->GetType())
  {
  case KVAR::INT32:
    variable->Set(value->GetInt());
    break;
  case KVAR::UINT32:
    variable->Set(value->GetUInt());
    break;
  case KVAR::INT64:
    variable->Set(value->GetInt64());
    break;
  case KVAR::UINT64:
    variable->Set(value->GetUInt64());
    break;
  case KVAR::FLOAT:
    variable->Set(value->GetFloat());
    break;
  case KVAR::DOUBLE:
    variable->Set(value->GetDouble());
    break;
  case KVAR::TEXT8:
    variable->Set(value->GetUTF8Text());
    break;
  case KVAR::TEXTWIDE:
    variable->Set(value->GetWideText());
    break;
  // A kind without a case of its own is copied by KVAR's assignment instead of through a typed
  // getter.
  default:
    *variable = *value;
    break;
  }
}

} // namespace

CONTROLLER::CONTROLLER()
{
  SetSubjectType(CONTROLLER_SUBJECT_TYPE);
  SetName(u"STATE");
  MOPRA::FACTORY* factory = MOPRA::FACTORY::GetInstance();
  mutex = factory ? factory->CreateMutex() : nullptr;
}

CONTROLLER::~CONTROLLER()
{
  // Has to come before the deletes: AddState and AddOverlay subscribed this controller to parts
  // that the loops below destroy.
  UnsubscribeAll(this);
  for (uint32_t i = 0; i < commands.values.size; i++)
    delete commands.values.data[i];
  for (uint32_t i = 0; i < states.values.size; i++)
    delete states.values.data[i];
  for (uint32_t i = 0; i < overlays.values.size; i++)
    delete overlays.values.data[i];
  for (uint32_t i = 0; i < variables.values.size; i++)
    delete variables.values.data[i];
  delete mutex;
}

bool CONTROLLER::Notify(int event, GRPSUBJECT* subject)
{
  return NotifyObservers(event, subject);
}

GRPANIMATION::CONTROL* CONTROLLER::GetAnimationControl() const
{
  // The cast also gives null when the object has no control or one of another type, so callers
  // need just one null check.
  return object ? dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl()) : nullptr;
}

bool CONTROLLER::AddState(uint32_t id, STATE* state)
{
  if (!state || !Enlist(state, [&] { return states.Add(id, state); }))
    return false;
  // The state learns its controller only once it is both watched and listed; after a failure it is
  // left as the caller passed it.
  state->SetController(this);
  return true;
}

STATE* CONTROLLER::GetStateByName(const GRPSTRING& name)
{
  for (uint32_t i = 0; i < states.values.size; i++)
  {
    STATE* state = states.values.data[i];
    if (state && state->GetName()->Compare(name) == 0)
      return state;
  }
  return nullptr;
}

bool CONTROLLER::ChangeState(uint32_t id)
{
  // Held across Exit and Enter. SetStateById locks it again on the same thread when there is no
  // current state, so the mutex must allow its holder to lock it twice.
  KMUTEXLOCK lock(mutex);
  STATE* target = FindState(id);
  if (!target)
    return false;
  if (currentState == target->GetId())
    return true;
  STATE* current = GetCurrentState();
  if (!current)
  {
    SetStateById(id);
    return false;
  }
  if (!current->CanLeaveTo(target))
    return false;
  // currentState is written after both calls, so code run by Exit or Enter that asks for the
  // current state still gets the old one.
  current->Exit();
  target->Enter();
  currentState = id;
  return true;
}

bool CONTROLLER::SetStateById(uint32_t id)
{
  KMUTEXLOCK lock(mutex);
  STATE* state = FindState(id);
  if (!state)
    return false;
  // Enter also runs when the state is already current, unlike in ChangeState, which returns early
  // then. UpdateState relies on this to start the default state over.
  state->Enter();
  // GetCurrentState looks this id up in states again, so a state must be listed under the same id
  // that its GetId returns.
  currentState = state->GetId();
  return true;
}

bool CONTROLLER::SetState(STATE* state)
{
  KMUTEXLOCK lock(mutex);
  if (!state)
    return false;
  state->Enter();
  currentState = state->GetId();
  return true;
}

bool CONTROLLER::InterruptState(uint32_t id)
{
  STATE* current = GetCurrentState();
  if (current)
    current->Exit();
  // To the front of the queue.
  if (!pendingStates.Add(id))
    return true;
  // Add has grown the queue by one; the entries now move up from the back, so none is overwritten
  // before it is copied. With 9 interrupting {4, 7}, the queue goes {4, 7, 9}, {4, 7, 7}, {4, 4,
  // 7} and ends as {9, 4, 7}.
  for (uint32_t i = pendingStates.size - 1; i > 0; i--)
    pendingStates.data[i] = pendingStates.data[i - 1];
  pendingStates.data[0] = id;
  return true;
}

bool CONTROLLER::JumpToState(uint32_t id, uint32_t index)
{
  // Written before the lookup, so an id without a state is kept too. GetCurrentState then gives
  // null, and the next UpdateState with an empty queue enters the default state.
  currentState = id;
  STATE* state = FindState(id);
  if (!state)
    return true;
  state->EnterAt(index);
  GRPANIMATION::STACK* stack = state->GetCurrentStack();
  if (stack)
    stack->ResetEventsAndPlay();
  return true;
}

int CONTROLLER::GetPendingState(uint32_t* first) const
{
  // An empty queue also writes 0, so only the returned count tells it from a queued id 0.
  if (first)
    *first = pendingStates.size ? pendingStates.data[0] : 0;
  return (int)pendingStates.size;
}

uint32_t CONTROLLER::PopPendingState()
{
  if (!pendingStates.size)
    return 0;
  uint32_t id = pendingStates.data[0];
  pendingStates.DeleteIndex(0);
  return id;
}

bool CONTROLLER::Update()
{
  if (!object)
    return false;
  // With no states listed the overlays are still stepped, with a null state.
  if (states.GetSize())
    UpdateState();
  UpdateOverlays();
  return true;
}

bool CONTROLLER::UpdateState()
{
  STATE* current = GetCurrentState();
  if (pendingStates.size)
  {
    uint32_t id = pendingStates.data[0];
    STATE* pending = FindState(id);
    if (!pending)
    {
      // An id without a state is dropped, as it would block the queue for good. The current state
      // is not stepped in this frame.
      PopPendingState();
      return false;
    }
    if (!current)
    {
      SetStateById(id);
      currentState = 0;
      SetStateById(defaultState);
      return true;
    }
    // Only the front entry is looked at. If the current state can neither leave to it nor rejects
    // it, it stays there and holds back the entries behind it.
    if (current->CanLeaveTo(pending))
    {
      PopPendingState();
      ChangeState(id);
    }
    else if (current->Rejects(pending))
      PopPendingState();
  }
  else if (!current)
  {
    // Cleared first, so that no stale id remains if the default state is not listed either.
    currentState = 0;
    SetStateById(defaultState);
    return true;
  }
  if (current->Update() == 1)
    return true;
  // A track ran out: every stack starts over and the default state comes
  // back, also when it is the state that ran out, unless the first queued
  // state may follow now that the state's animation has finished.
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  if (control)
    for (uint32_t i = 0; i < control->GetStacks()->values.size; i++)
      if (control->GetStacks()->values.data[i])
        control->GetStacks()->values.data[i]->ResetEventsAndPlay();
  STATE* queued = pendingStates.size ? FindState(pendingStates.data[0]) : nullptr;
  // A queued request for the state in current is passed over: ChangeState returns early for the
  // current state and would not enter it again.
  if (queued && queued != current && current->CanLeaveTo(queued))
  {
    PopPendingState();
    ChangeState(queued->GetId());
    return true;
  }
  SetStateById(defaultState);
  return true;
}

bool CONTROLLER::PushStateOnce(uint32_t id)
{
  // Only the last entry is compared: pushing 8 onto {5, 8} changes nothing, but pushing 5 gives
  // {5, 8, 5}.
  if (pendingStates.size && pendingStates.data[pendingStates.size - 1] == id)
    return true;
  return pendingStates.Add(id);
}

bool CONTROLLER::AlterProperties(COMMAND* command)
{
  for (uint32_t i = 0; i < command->values.keys.size && i < command->values.values.size; i++)
  {
    KVAR* variable = variables.Get(command->values.keys.data[i], nullptr);
    KVAR* value = command->values.values.data[i];
    if (!variable || !value)
      continue;
    AssignConverting(variable, value);
    // Sent once for each variable assigned, so an observer may run while later values of the same
    // command are still to be written.
    GRPSUBJECT::Notify(EVENT_VARIABLE_ALTERED);
  }
  return true;
}

bool CONTROLLER::Execute(COMMAND* command)
{
  if (!command)
    return false;
  // A command of unknown type counts as done. The push case only queues its target, so its true
  // does not mean that the state has changed.
  switch (command->type)
  {
  case COMMAND_CHANGESTATE:
    return ChangeState(command->target);
  case COMMAND_CHANGEOVERLAY:
    return ChangeOverlays(command);
  case COMMAND_ALTERPROPERTY:
    return AlterProperties(command);
  case COMMAND_PUSHSTATE:
    return PushStateOnce(command->target);
  default:
    return true;
  }
}

bool CONTROLLER::ExecuteCommandByKey(uint32_t key)
{
  // An unbound key gives a null command, which Execute answers with false.
  return Execute(commands.Get(key, nullptr));
}

void CONTROLLER::SubscribeAnimationEvents()
{
  // The object and its stacks must be in place before this call, because events added later are
  // not picked up.
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  if (!control)
    return;
  KVECTOR<GRPANIMATION::STACK*>* stacks = &control->GetStacks()->values;
  for (uint32_t i = 0; i < stacks->size; i++)
  {
    if (!stacks->data[i])
      continue;
    KVECTOR<GRPANIMATION::EVENT*>* events = stacks->data[i]->GetEvents();
    for (uint32_t j = 0; j < events->size; j++)
    {
      GRPANIMATION::EVENT* event = events->data[j];
      SNDANIMATIONLISTENER* listener = dynamic_cast<SNDANIMATIONLISTENER*>(event);
      // Notify events, and playlist listeners whatever their type.
      if (event && (event->GetType() == GRPANIMATION::EVENTTYPE_NOTIFY ||
                    (listener && listener->GetAction() == SNDLISTENER_PLAYLIST)))
        SubscribeOrThrow(event);
    }
  }
}
} // namespace AI
