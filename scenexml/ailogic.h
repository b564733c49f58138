#ifndef MOPRA_SCENEXML_AILOGIC_H
#define MOPRA_SCENEXML_AILOGIC_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "graphics/grpobjectlogic.h"

class INPDEVICE;

namespace AI
{
class STATE;

const int LOGIC_SUBJECT_TYPE = 41;

// Behaviour logic attached to a scene object, which owns and deletes it.
// Notifications it receives go on to its own observers. The state machine
// (its controllers) comes with the behaviour classes; until then a logic
// steps nothing and its state calls find no controller to act on.
class LOGIC : public GRPOBJECTLOGIC, public GRPOBSERVER, public GRPSUBJECT
{
public:
  LOGIC();
  ~LOGIC() override;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;
  // The per-frame step; false.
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
};
} // namespace AI

#endif
