/*
 * Chains heap-made nodes from first to last and keeps count in step with the links. Add searches
 * the whole chain before it appends, unless duplicates is set, so each addition slows as the list
 * grows. Append, InsertBefore and Unlink do the linking, for the public methods here and for
 * derived lists.
 */
#ifndef MOPRA_FOUNDATION_KLIST_H
#define MOPRA_FOUNDATION_KLIST_H

#include <cstdint>

#include "foundation/klistdata.h"

// Doubly linked list of items; refuses an item already present unless
// duplicates is set.
template <typename T>
class KLIST
{
public:
  bool duplicates = false;
  uint32_t count = 0;
  KLISTDATA<T>* first = nullptr;
  KLISTDATA<T>* last = nullptr;

  KLIST() = default;
  KLIST(const KLIST&) = delete;
  KLIST& operator=(const KLIST&) = delete;
  // In a destructor this call reaches KLIST's own DeleteAll, not a derived override.
  virtual ~KLIST() { DeleteAll(); }

  virtual bool Add(const T& item)
  {
    if (!duplicates && Contains(item))
      return false;
    Append(new KLISTDATA<T>(), item);
    return true;
  }

  virtual bool Contains(const T& item) const
  {
    for (KLISTDATA<T>* n = first; n; n = n->next)
      if (n->item == item)
        return true;
    return false;
  }

  // Unlinks and frees the first node holding item.
  virtual bool Remove(const T& item)
  {
    for (KLISTDATA<T>* n = first; n; n = n->next)
    {
      if (n->item == item)
      {
        Unlink(n);
        delete n;
        return true;
      }
    }
    return false;
  }

  virtual bool DeleteAll()
  {
    KLISTDATA<T>* n = first;
    for (uint32_t i = 0; i < count && n; i++)
    {
      KLISTDATA<T>* next = n->next;
      delete n;
      n = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
    return true;
  }

protected:
  // Expects a fresh node with null links: next is not set here, and previous only when the list
  // has items.
  void Append(KLISTDATA<T>* node, const T& item)
  {
    node->used = true;
    node->item = item;
    if (!first)
    {
      first = node;
      count = 1;
    }
    else
    {
      node->previous = last;
      last->next = node;
      count++;
    }
    last = node;
  }

  void InsertBefore(KLISTDATA<T>* at, const T& item) { InsertBefore(at, new KLISTDATA<T>(), item); }

  // The node at must belong to this list; when it is the first, the new node takes over as first.
  void InsertBefore(KLISTDATA<T>* at, KLISTDATA<T>* node, const T& item)
  {
    node->used = true;
    node->item = item;
    node->next = at;
    node->previous = at->previous;
    if (at->previous)
      at->previous->next = node;
    else
      first = node;
    at->previous = node;
    count++;
  }

  // Only takes the node out of the chain; freeing it is left to the caller.
  void Unlink(KLISTDATA<T>* n)
  {
    if (n->previous)
      n->previous->next = n->next;
    else
      first = n->next;
    if (n->next)
      n->next->previous = n->previous;
    else
      last = n->previous;
    count--;
  }
};

#endif
