#include "graphics/grppassdrawlist.h"

#include <iterator> // prev

#include "graphics/grpnode.h"
#include "graphics/grpshaderprogram.h"

GRPPASSDRAWLIST::KEY GRPPASSDRAWLIST::KeyOf(GRPDRAWABLE* item)
{
  GRPSHADERPROGRAM* program = item->GetProgram();
  return KEY{item->GetPriority(), program ? (int64_t)program->GetIndex() : NONE};
}

// Against a listed drawable of the same key, an element that is not uploaded
// and has no node or no material compares -1 whatever the listed one is: it
// goes after the whole run.
bool GRPPASSDRAWLIST::SettlesAfterItsKey(GRPDRAWABLE* item)
{
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(item);
  if (!element || element->IsUploaded())
    return false;
  return !element->GetNode() || !element->GetNode()->GetMaterial();
}

bool GRPPASSDRAWLIST::Add(GRPDRAWABLE* const& item)
{
  NODE* node = new NODE();
  node->key = KeyOf(item);
  bool added = node->key.program != NONE && IsIndexed() ? AddByRuns(item, node) : AddByWalk(item, node);
  if (!added)
  {
    delete node;
    return false;
  }
  if (node->key.program == NONE)
    unprogrammed++;
  return true;
}

// The ordered add as it is written: the first listed drawable the new one
// goes before takes it. The list may be out of key order after it.
bool GRPPASSDRAWLIST::AddByWalk(GRPDRAWABLE* item, NODE* node)
{
  runs.clear();
  indexed = false;
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
  {
    int order = comparator.Compare(item, n->item);
    if (order == 0)
      return false;
    if (order == 1)
      return Place(node, item, n);
  }
  return Place(node, item, nullptr);
}

// The same answer as the walk: drawables of lower keys compare -1, the
// first of a higher key compares 1, and only the run of the same key is
// asked.
bool GRPPASSDRAWLIST::AddByRuns(GRPDRAWABLE* item, NODE* node)
{
  std::map<KEY, RUN>::iterator at = runs.lower_bound(node->key);
  bool ownRun = at != runs.end() && at->first == node->key;
  KLISTDATA<GRPDRAWABLE*>* before = at == runs.end() ? nullptr : at->second.first;
  if (ownRun)
  {
    RUN& run = at->second;
    before = run.last->next;
    if (!SettlesAfterItsKey(item))
    {
      for (NODE* n = run.first;; n = (NODE*)n->next)
      {
        int order = comparator.Compare(item, n->item);
        if (order == 0)
          return false;
        if (order == 1)
        {
          before = n;
          break;
        }
        if (n == run.last)
          break;
      }
    }
  }
  if (!Place(node, item, before))
    return false;
  if (!ownRun)
    runs.emplace_hint(at, node->key, RUN{node, node});
  else if (before == at->second.first)
    at->second.first = node;
  else if (node->previous == at->second.last)
    at->second.last = node;
  return true;
}

// Links the node before the given one, or appends it as KLIST::Add does
// (which refuses a repeat when the list takes no duplicates).
bool GRPPASSDRAWLIST::Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before)
{
  if (before)
  {
    InsertBefore(before, node, item);
    return true;
  }
  if (!duplicates && Contains(item))
    return false;
  Append(node, item);
  return true;
}

bool GRPPASSDRAWLIST::IsIndexed()
{
  if (indexed)
    return true;
  if (unprogrammed)
    return false;
  // Every drawable has a program again: the runs are rebuilt when the list
  // is in key order.
  runs.clear();
  for (NODE* n = (NODE*)first; n; n = (NODE*)n->next)
  {
    n->key = KeyOf(n->item);
    if (n != first && n->key < ((NODE*)n->previous)->key)
    {
      runs.clear();
      return false;
    }
    std::map<KEY, RUN>::iterator last = runs.empty() ? runs.end() : std::prev(runs.end());
    if (last != runs.end() && last->first == n->key)
      last->second.last = n;
    else
      runs.emplace_hint(runs.end(), n->key, RUN{n, n});
  }
  indexed = true;
  return true;
}

bool GRPPASSDRAWLIST::Remove(GRPDRAWABLE* const& item)
{
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
  {
    if (n->item != item)
      continue;
    Forget((NODE*)n);
    Unlink(n);
    delete n;
    return true;
  }
  return false;
}

bool GRPPASSDRAWLIST::DeleteAll()
{
  runs.clear();
  unprogrammed = 0;
  indexed = true;
  return KOLIST::DeleteAll();
}

// Takes a node that is about to be unlinked out of its run.
void GRPPASSDRAWLIST::Forget(NODE* node)
{
  if (node->key.program == NONE)
    unprogrammed--;
  if (!indexed)
    return;
  std::map<KEY, RUN>::iterator at = runs.find(node->key);
  if (at == runs.end())
    return;
  RUN& run = at->second;
  if (run.first == node && run.last == node)
    runs.erase(at);
  else if (run.first == node)
    run.first = (NODE*)node->next;
  else if (run.last == node)
    run.last = (NODE*)node->previous;
}
