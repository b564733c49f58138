#ifndef MOPRA_GRAPHICS_GRPATTACHEABLE_H
#define MOPRA_GRAPHICS_GRPATTACHEABLE_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

class GRPNODE;

// Sent to the former parent when an attachable leaves it.
const int GRPSUBJECT_EVENT_DETACHED = 4;

// An object that hangs on a node. While attached it observes its parent, so
// that the parent's event 2 (going away) clears the link instead of leaving
// it dangling. Subclasses that override Notify pass the event on to
// GRPATTACHEABLE::Notify.
class GRPATTACHEABLE : public GRPSUBJECT, public GRPOBSERVER
{
public:
  GRPATTACHEABLE();
  ~GRPATTACHEABLE() override;

  // Leaves the current parent for the new one; returns the new parent (null
  // for a null parent, which leaves the object free). Refused memory
  // (std::bad_alloc) leaves the object on the parent it had.
  virtual GRPNODE* AttachTo(GRPNODE* parent);
  // Leaves the parent and sends it event 4; the parent's answer, or false
  // when there was no parent.
  virtual bool Detach();
  // Hangs on a parent this object watches already (a subscription made
  // ahead, which becomes the link's), leaving the one it hangs on: asks for
  // no memory.
  void Rejoin(GRPNODE* former);

  GRPNODE* GetAttachedTo() const { return parent; }
  bool IsDetached() const { return detached; }
  int32_t GetChildCount() const { return childCount; }

  // Asks ahead for the lines that leaving the parent reads of its list.
  void PrefetchLeaving() const;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  // Clears the link of every child that still observes this object (one an
  // earlier observer kept from hearing event 2).
  void ReleaseChildren();
  // Forgets the parent without telling it (it is going away or already gone).
  void DropParent();

  GRPNODE* parent = nullptr;
  bool detached = true;
  int32_t childCount = 0;
};

#endif
