#ifndef MOPRA_SCENEXML_AICONTROLLER_H
#define MOPRA_SCENEXML_AICONTROLLER_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kmap.h"
#include "foundation/kvar.h"
#include "foundation/kvector.h"

class GRPOBJECT;
class KMUTEX;

namespace GRPANIMATION
{
class CONTROL;
}

namespace AI
{
class COMMAND;
class STATE;

const int CONTROLLER_SUBJECT_TYPE = 42;
const int EVENT_VARIABLE_ALTERED = 30;

// A state machine over an object's animation stacks: states by id, the
// current one, a queue of requested ones, key-bound commands and variables.
// Owns its states, commands and variables. Notifications it receives go on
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

  bool Execute(COMMAND* command);
  bool ExecuteCommandByKey(uint32_t key);
  void SubscribeAnimationEvents();

  KMAP<uint32_t, STATE*>* GetStates() { return &states; }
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
  bool AlterProperties(COMMAND* command);
  bool PushStateOnce(uint32_t id);

  bool verbose = false;
  KMAP<uint32_t, COMMAND*> commands;
  KMAP<uint32_t, STATE*> states;
  KMAP<uint32_t, KVAR*> variables;
  GRPOBJECT* object = nullptr;
  uint32_t currentState = 0;
  uint32_t defaultState = 0;
  KMUTEX* mutex = nullptr;
  KVECTOR<uint32_t> pendingStates;
};
} // namespace AI

#endif
