#include "graphics/grppassdrawlist.h"

#include <iterator> // prev

#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderprogram.h"

std::atomic<uint64_t> GRPPASSDRAWLIST::changes{1};

GRPPASSDRAWLIST::KEY GRPPASSDRAWLIST::KeyOf(GRPDRAWABLE* item)
{
  GRPSHADERPROGRAM* program = item->GetProgram();
  return KEY{item->GetPriority(), program ? (int64_t)program->GetIndex() : NONE};
}

// Reads what the drawable is to the comparator's element rules, and marks
// what it read so that a change of it is reported.
GRPPASSDRAWLIST::KIND GRPPASSDRAWLIST::KindOf(GRPDRAWABLE* item)
{
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(item);
  if (!element)
    return OTHER;
  element->MarkDrawSorted();
  GRPNODE* node = element->GetNode();
  if (!node)
    return NODELESS;
  node->MarkDrawSorted();
  GRPMATERIAL* material = node->GetMaterial();
  if (!material)
    return BARE;
  material->MarkDrawSorted();
  return material->GetLayerTypes()->size ? LAYERED : PLAIN;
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
  PLACES& place = places[item];
  if (place.count++ == 0)
    place.node = node;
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
  if (kindsRead != changes.load(std::memory_order_relaxed))
    ReadKinds();
  node->kind = KindOf(item);
  std::map<KEY, RUN>::iterator at = runs.lower_bound(node->key);
  bool ownRun = at != runs.end() && at->first == node->key;
  KLISTDATA<GRPDRAWABLE*>* before = at == runs.end() ? nullptr : at->second.first;
  if (ownRun && !FindInRun(item, node->kind, at->second, before))
    return false;
  if (!Place(node, item, before))
    return false;
  if (!ownRun)
    at = runs.emplace_hint(at, node->key, RUN{node, node, {}, {}});
  else if (before == at->second.first)
    at->second.first = node;
  else if (node->previous == at->second.last)
    at->second.last = node;
  JoinLinks(at->second, node);
  return true;
}

// The place in the run of its own key where the walk would stop: before the
// first drawable the new one compares 1 against, else after the run. False
// when the comparator refuses it.
bool GRPPASSDRAWLIST::FindInRun(GRPDRAWABLE* item, KIND kind, RUN& run, KLISTDATA<GRPDRAWABLE*>*& before)
{
  // Not an element: before the first of its key.
  if (kind == OTHER)
  {
    before = run.first;
    return true;
  }
  before = run.last->next;
  if (!static_cast<GRPELEMENT*>(item)->IsUploaded())
  {
    // Only an element with a node goes before another: one with layers
    // before the first without, one with a material before the first
    // without. Everything else compares -1.
    int links = kind == LAYERED ? UNLAYERED : kind == PLAIN ? UNMATERIALED : -1;
    if (links >= 0 && run.firstOf[links])
      before = run.firstOf[links];
    return true;
  }
  for (NODE* n = run.first;; n = (NODE*)n->next)
  {
    int order = comparator.Compare(item, n->item);
    if (order == 0)
      return false;
    if (order == 1)
    {
      before = n;
      return true;
    }
    if (n == run.last)
      return true;
  }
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

// Puts a node that is already in its run into the run's links, before the
// next linked node that follows it.
void GRPPASSDRAWLIST::JoinLinks(RUN& run, NODE* node)
{
  for (int links = 0; links < LINKCOUNT; links++)
  {
    if (!IsLinked(node->kind, links))
      continue;
    NODE* next = nullptr;
    for (NODE* n = node; n != run.last && !next;)
    {
      n = (NODE*)n->next;
      if (IsLinked(n->kind, links))
        next = n;
    }
    NODE* previous = next ? next->previousOf[links] : run.lastOf[links];
    node->nextOf[links] = next;
    node->previousOf[links] = previous;
    (previous ? previous->nextOf[links] : run.firstOf[links]) = node;
    (next ? next->previousOf[links] : run.lastOf[links]) = node;
  }
}

void GRPPASSDRAWLIST::LeaveLinks(RUN& run, NODE* node)
{
  for (int links = 0; links < LINKCOUNT; links++)
  {
    if (!IsLinked(node->kind, links))
      continue;
    NODE* previous = node->previousOf[links];
    NODE* next = node->nextOf[links];
    (previous ? previous->nextOf[links] : run.firstOf[links]) = next;
    (next ? next->previousOf[links] : run.lastOf[links]) = previous;
    node->previousOf[links] = nullptr;
    node->nextOf[links] = nullptr;
  }
}

// Reads every listed drawable's kind again and relinks the runs.
void GRPPASSDRAWLIST::ReadKinds()
{
  kindsRead = changes.load(std::memory_order_relaxed);
  for (std::pair<const KEY, RUN>& entry : runs)
  {
    RUN& run = entry.second;
    for (int links = 0; links < LINKCOUNT; links++)
      run.firstOf[links] = run.lastOf[links] = nullptr;
    for (NODE* n = run.first;; n = (NODE*)n->next)
    {
      n->kind = KindOf(n->item);
      for (int links = 0; links < LINKCOUNT; links++)
      {
        n->nextOf[links] = nullptr;
        n->previousOf[links] = IsLinked(n->kind, links) ? run.lastOf[links] : nullptr;
        if (!IsLinked(n->kind, links))
          continue;
        (run.lastOf[links] ? run.lastOf[links]->nextOf[links] : run.firstOf[links]) = n;
        run.lastOf[links] = n;
      }
      if (n == run.last)
        break;
    }
  }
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
      runs.emplace_hint(runs.end(), n->key, RUN{n, n, {}, {}});
  }
  indexed = true;
  ReadKinds();
  return true;
}

bool GRPPASSDRAWLIST::Contains(GRPDRAWABLE* const& item) const
{
  return places.count(item) != 0;
}

bool GRPPASSDRAWLIST::Remove(GRPDRAWABLE* const& item)
{
  NODE* node = TakePlace(item);
  if (!node)
    return false;
  Forget(node);
  Unlink(node);
  delete node;
  return true;
}

// The first node holding the item, which is about to be removed.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::TakePlace(GRPDRAWABLE* item)
{
  std::unordered_map<GRPDRAWABLE*, PLACES>::iterator at = places.find(item);
  if (at == places.end())
    return nullptr;
  PLACES& place = at->second;
  KLISTDATA<GRPDRAWABLE*>* found = place.node;
  if (place.count > 1)
    for (found = first; found->item != item;)
      found = found->next;
  if (--place.count == 0)
    places.erase(at);
  else if (place.count == 1)
    // The one left comes after the first.
    for (KLISTDATA<GRPDRAWABLE*>* n = found->next; n; n = n->next)
      if (n->item == item)
      {
        place.node = (NODE*)n;
        break;
      }
  return (NODE*)found;
}

bool GRPPASSDRAWLIST::DeleteAll()
{
  runs.clear();
  places.clear();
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
  LeaveLinks(run, node);
  if (run.first == node && run.last == node)
    runs.erase(at);
  else if (run.first == node)
    run.first = (NODE*)node->next;
  else if (run.last == node)
    run.last = (NODE*)node->previous;
}
