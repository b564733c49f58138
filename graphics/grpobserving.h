#ifndef MOPRA_GRAPHICS_GRPOBSERVING_H
#define MOPRA_GRAPHICS_GRPOBSERVING_H

class GRPOBSERVER;
class GRPSUBJECT;

// Subscriptions that are made once per subject and undone in full: the
// observer's subject list reuses its free slots, and leaving tells every
// subject, so that a subject outliving its observer never calls it.
namespace GRPOBSERVING
{
// Subscribes unless already subscribed; false for a null subject, and
// false with neither side changed when memory is refused.
bool Watch(GRPOBSERVER* observer, GRPSUBJECT* subject);
// Unsubscribes when subscribed.
void Unwatch(GRPOBSERVER* observer, GRPSUBJECT* subject);
// Leaves every subject (each removes the observer) and empties the list.
void LeaveAll(GRPOBSERVER* observer);
} // namespace GRPOBSERVING

#endif
