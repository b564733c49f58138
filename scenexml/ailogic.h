#ifndef MOPRA_SCENEXML_AILOGIC_H
#define MOPRA_SCENEXML_AILOGIC_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "graphics/grpobjectlogic.h"

class INPDEVICE;

namespace AI
{
class CONTROLLER;
class STATE;

const int LOGIC_SUBJECT_TYPE = 41;

// Behaviour logic attached to a scene object, which owns and deletes it.
// Owns its controllers; notifications it receives go on to its own
// observers. Nothing steps it but the application calling Update.
class LOGIC : public GRPOBJECTLOGIC, public GRPOBSERVER, public GRPSUBJECT, public virtual GRPNAMED
{
public:
  LOGIC();
  ~LOGIC() override;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  // Steps every controller, then runs the commands whose key is pressed
  // on device (may be null); false.
  virtual bool Update(INPDEVICE* device);

  // State calls on the first controller. Without one: false, state 0,
  // nothing pending.
  virtual bool ChangeState(uint32_t id);
  virtual uint32_t GetState();
  virtual bool SetState(STATE* state);
  virtual bool SetStateById(uint32_t id);
  virtual int GetPendingState();
  virtual void PushState(STATE* state);
  virtual void PushState(uint32_t id);

  void AddController(CONTROLLER* controller);
  KVECTOR<CONTROLLER*>* GetControllers() { return &controllers; }
  CONTROLLER* GetController(const char16_t* name);

private:
  CONTROLLER* First() const { return controllers.size ? controllers.data[0] : nullptr; }
  void RunPressedCommands(INPDEVICE* device);

  KVECTOR<CONTROLLER*> controllers;
};
} // namespace AI

#endif
