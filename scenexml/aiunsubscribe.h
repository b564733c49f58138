#ifndef MOPRA_SCENEXML_AIUNSUBSCRIBE_H
#define MOPRA_SCENEXML_AIUNSUBSCRIBE_H

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

namespace AI
{
// Leaves every subject the observer listens to, so none calls it once it is
// gone. The list is emptied first: no subject's leaving looks along it.
inline void UnsubscribeAll(GRPOBSERVER* observer)
{
  observer->LeaveEachSubject();
}
} // namespace AI

#endif
