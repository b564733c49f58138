#include "graphics/grpattacheable.h"

#include <new> // std::bad_alloc

#include "graphics/grpnode.h"

GRPATTACHEABLE::GRPATTACHEABLE() = default;

GRPATTACHEABLE::~GRPATTACHEABLE()
{
  // The parent's observer list must not keep this object.
  DropParent();
}

GRPNODE* GRPATTACHEABLE::AttachTo(GRPNODE* newParent)
{
  if (!newParent)
  {
    Detach();
    return nullptr;
  }
  // The new parent watched first (into the slot a former parent left):
  // refused memory (std::bad_alloc) leaves this where it hung. Leaving the
  // old parent asks for none.
  if (!SubscribeInFreeSlot(newParent))
    throw std::bad_alloc();
  Detach();
  detached = false;
  parent = newParent;
  newParent->childCount++;
  newParent->MarkDirty();
  return newParent;
}

void GRPATTACHEABLE::Rejoin(GRPNODE* former)
{
  if (!former || former == parent)
    return;
  if (parent)
    Detach();
  detached = false;
  parent = former;
  former->childCount++;
  former->MarkDirty();
}

bool GRPATTACHEABLE::Detach()
{
  if (!parent)
    return false;
  GRPNODE* former = parent;
  former->childCount--;
  detached = true;
  DropParent();
  return static_cast<GRPOBSERVER*>(former)->Notify(GRPSUBJECT_EVENT_DETACHED, this);
}

void GRPATTACHEABLE::PrefetchLeaving() const
{
  if (parent)
    static_cast<const GRPSUBJECT*>(parent)->PrefetchEntry(const_cast<GRPATTACHEABLE*>(this));
}

void GRPATTACHEABLE::DropParent()
{
  if (!parent)
    return;
  GRPSUBJECT* subject = parent;
  parent = nullptr;
  Unsubscribe(subject);
  // An indexed list keeps the empty slot for the next parent (closing it
  // up would make the index again, asking for memory).
  if (!HasSubjectIndex())
    subjects.Delete(nullptr);
}

bool GRPATTACHEABLE::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && parent && subject == static_cast<GRPSUBJECT*>(parent))
  {
    // The subject detaches its observers after this answer; only the link
    // goes here. The child count belonged to the parent.
    parent = nullptr;
  }
  return true;
}

void GRPATTACHEABLE::ReleaseChildren()
{
  KVECTOR<GRPOBSERVER*> remaining(observers);
  for (uint32_t i = 0; i < remaining.size; i++)
  {
    GRPATTACHEABLE* child = dynamic_cast<GRPATTACHEABLE*>(remaining.data[i]);
    if (child && child->parent && static_cast<GRPATTACHEABLE*>(child->parent) == this)
      child->DropParent();
  }
}
