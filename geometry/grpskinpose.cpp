#include "geometry/grpskinpose.h"

#include "graphics/grpnode.h"

GRPSKIN::POSE::~POSE()
{
  // An entry's event 2 makes its skin remove it from this pose: empty the
  // list before deleting the entries.
  KVECTOR<NODE*> doomed(nodes);
  while (nodes.size)
    nodes.DeleteIndex(nodes.size - 1);
  doomed.DeleteContents();
}

void GRPSKIN::POSE::RemoveNode(GRPSUBJECT* entry)
{
  for (uint32_t i = nodes.size; i-- > 0;)
    if (static_cast<GRPSUBJECT*>(nodes.data[i]) == entry)
      nodes.DeleteIndex(i);
}

GRPSKIN::POSE::NODE::NODE()
{
  SetSubjectType(GRPSKIN_POSENODE_TYPE);
  type = GRPSKIN_POSENODE_TYPE;
}

GRPSKIN::POSE::NODE::~NODE()
{
  if (node)
    Unsubscribe(node);
  node = nullptr;
  Notify(GRPSUBJECT_EVENT_DELETED);
}

void GRPSKIN::POSE::NODE::SetNode(GRPNODE* value)
{
  if (value == node)
    return;
  // The new node watched before the old one is let go of: refused memory
  // (std::bad_alloc) leaves the old one held and watched.
  if (value)
    SubscribeOrThrow(value);
  if (node)
    Unsubscribe(node);
  node = value;
}

bool GRPSKIN::POSE::NODE::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && node && subject == static_cast<GRPSUBJECT*>(node))
    node = nullptr;
  return true;
}
