#ifndef MOPRA_FOUNDATION_GRPOBSERVER_H
#define MOPRA_FOUNDATION_GRPOBSERVER_H

#include "foundation/kvector.h"

class GRPSUBJECT;

// Receiving side of the observer pattern. It remembers the subjects it
// subscribed to; it does not leave them when destroyed, so owners unsubscribe
// first.
class GRPOBSERVER
{
public:
  GRPOBSERVER() = default;
  GRPOBSERVER(const GRPOBSERVER&) = delete;
  GRPOBSERVER& operator=(const GRPOBSERVER&) = delete;
  virtual ~GRPOBSERVER();

  // True accepts the event, false refuses it.
  virtual bool Notify(int event, GRPSUBJECT* subject) = 0;

  bool Subscribe(GRPSUBJECT* subject);
  bool Unsubscribe(GRPSUBJECT* subject);
  uint32_t ClearSubjects();
  KVECTOR<GRPSUBJECT*>* GetSubjects() { return &subjects; }

protected:
  KVECTOR<GRPSUBJECT*> subjects;
};

#endif
