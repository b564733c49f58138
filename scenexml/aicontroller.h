#ifndef MOPRA_SCENEXML_AICONTROLLER_H
#define MOPRA_SCENEXML_AICONTROLLER_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kmap.h"
#include "foundation/knomemory.h"
#include "foundation/kvar.h"
#include "foundation/kvector.h"

class GRPOBJECT;
class KMUTEX;

namespace GRPANIMATION
{
class CONTROL;
class STACK;
} // namespace GRPANIMATION

namespace AI
{
class COMMAND;
class OVERLAY;
class STATE;

const int CONTROLLER_SUBJECT_TYPE = 42;
const int EVENT_VARIABLE_ALTERED = 30;

// A state machine over an object's animation stacks: states by id, the
// current one, a queue of requested ones, key-bound commands and variables.
// Owns its states, overlays, commands and variables. Notifications it receives go on
// to its own observers.
class CONTROLLER : public GRPSUBJECT, public GRPOBSERVER, public virtual GRPNAMED
{
public:
  CONTROLLER();
  ~CONTROLLER() override;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  // The per-frame step; false without object.
  virtual bool Update();

  // Lists and watches the state; false, neither done, when memory is
  // refused (the state stays the caller's).
  bool AddState(uint32_t id, STATE* state);
  // Rule-checked change (true when id is, or becomes, the current state).
  bool ChangeState(uint32_t id);
  bool ResetState() { return ChangeState(defaultState); }
  // Forced changes: no rules, no exit of the state that was current.
  bool SetStateById(uint32_t id);
  bool SetState(STATE* state);
  void PushState(uint32_t id) { pendingStates.Add(id); }
  bool InterruptState(uint32_t id);
  bool JumpToState(uint32_t id, uint32_t index);
  int GetPendingState(uint32_t* first = nullptr) const;
  uint32_t PopPendingState();

  // Overlays: the step after the state step, and the operations on one
  // overlay (state: the current state or null; false when its stack is
  // missing while a state is given).
  // Lists and watches the overlay; false, neither done, when memory is
  // refused.
  bool AddOverlay(uint32_t id, OVERLAY* overlay);
  void UpdateOverlays();
  bool StartOverlay(STATE* state, OVERLAY* overlay);
  bool StopOverlay(STATE* state, OVERLAY* overlay);
  bool RestartOverlay(STATE* state, OVERLAY* overlay);
  bool PauseOverlay(STATE* state, OVERLAY* overlay);
  bool FinishOverlay(STATE* state, OVERLAY* overlay);
  bool DeactivateOverlay(STATE* state, OVERLAY* overlay);
  bool ApplyAttachments(STATE* state, OVERLAY* overlay);

  bool Execute(COMMAND* command);
  bool ExecuteCommandByKey(uint32_t key);
  void SubscribeAnimationEvents();

  KMAP<uint32_t, STATE*>* GetStates() { return &states; }
  KMAP<uint32_t, OVERLAY*>* GetOverlays() { return &overlays; }
  OVERLAY* GetOverlayByName(const GRPSTRING& name);
  KMAP<uint32_t, COMMAND*>* GetCommands() { return &commands; }
  KMAP<uint32_t, KVAR*>* GetVariables() { return &variables; }
  KVECTOR<uint32_t>* GetPendingStates() { return &pendingStates; }
  GRPOBJECT* GetObject() const { return object; }
  void SetObject(GRPOBJECT* value) { object = value; }
  GRPANIMATION::CONTROL* GetAnimationControl() const;
  uint32_t GetCurrentStateId() const { return currentState; }
  uint32_t GetDefaultStateId() const { return defaultState; }
  void SetDefaultState(uint32_t id) { defaultState = id; }
  bool IsVerbose() const { return verbose; }
  void SetVerbose(bool value) { verbose = value; }
  STATE* GetCurrentState() const { return FindState(currentState); }
  STATE* FindState(uint32_t id) const { return states.Get(id, nullptr); }
  STATE* GetStateByName(const GRPSTRING& name);

protected:
  bool UpdateState();

private:
  // Watches the part, then lists it (list() may throw std::bad_alloc);
  // false, neither done, when memory is refused.
  template <class LIST>
  bool Enlist(GRPSUBJECT* part, LIST list);
  bool AlterProperties(COMMAND* command);
  bool PushStateOnce(uint32_t id);
  bool ChangeOverlays(COMMAND* command);
  GRPANIMATION::STACK* OverlayStack(OVERLAY* overlay) const;
  // The stack an overlay operation acts on; null with the operation's
  // answer (true without state or, when gated, with the gate not passed;
  // false without stack).
  GRPANIMATION::STACK* OperandStack(STATE* state, OVERLAY* overlay, bool* answer,
                                    bool gated = false) const;
  // Whether the state's current animation is one the overlay requires.
  static bool PassesGate(STATE* state, OVERLAY* overlay);
  void StepPlayingOverlay(STATE* state, OVERLAY* overlay, GRPANIMATION::STACK* stack);

  bool verbose = false;
  KMAP<uint32_t, COMMAND*> commands;
  KMAP<uint32_t, STATE*> states;
  KMAP<uint32_t, OVERLAY*> overlays;
  KMAP<uint32_t, KVAR*> variables;
  GRPOBJECT* object = nullptr;
  uint32_t currentState = 0;
  uint32_t defaultState = 0;
  KMUTEX* mutex = nullptr;
  KVECTOR<uint32_t> pendingStates;
  // Overlays whose attachments are being applied.
  KVECTOR<OVERLAY*> applying;
};
template <class LIST>
bool CONTROLLER::Enlist(GRPSUBJECT* part, LIST list)
{
  if (!Subscribe(part))
    return false;
  if (KNOMEMORY::Run(list, [] { return false; }))
    return true;
  Unsubscribe(part);
  return false;
}
} // namespace AI

#endif
