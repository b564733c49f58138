#ifndef MOPRA_SCENEXML_AIUNSUBSCRIBE_H
#define MOPRA_SCENEXML_AIUNSUBSCRIBE_H

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

namespace AI
{
// Leaves every subject the observer listens to, so none calls it once it is gone.
inline void UnsubscribeAll(GRPOBSERVER* observer)
{
  KVECTOR<GRPSUBJECT*>* subjects = observer->GetSubjects();
  for (uint32_t i = 0; i < subjects->size; i++)
    if (subjects->data[i])
      subjects->data[i]->RemoveObserver(observer);
  observer->ClearSubjects();
}
} // namespace AI

#endif
