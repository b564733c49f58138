#include "graphics/grppasslist.h"

bool GRPPASSLIST::Add(GRPPASS* const& pass)
{
  // Room first, so that the entry is filed without asking for more.
  entries.Reserve(entries.Size() + 1);
  if (!KOLIST::Add(pass))
    return false;
  entries.Insert(Key(pass), Unfiled(pass));
  return true;
}

bool GRPPASSLIST::Contains(GRPPASS* const& pass) const
{
  return entries.Find(Key(pass)) != nullptr;
}

bool GRPPASSLIST::Remove(GRPPASS* const& pass)
{
  ENTRY* entry = First(pass);
  if (!entry)
    return false;
  Take(entry);
  return true;
}

bool GRPPASSLIST::DeleteAll()
{
  entries.Clear();
  return KOLIST::DeleteAll();
}

uint32_t GRPPASSLIST::RemoveEvery(const GRPSUBJECT* subject)
{
  uint32_t taken = 0;
  while (ENTRY** entry = entries.Find(subject))
  {
    Take(*entry);
    taken++;
  }
  return taken;
}

bool GRPPASSLIST::Filed(ENTRY* entry) const
{
  bool filed = false;
  entries.Each(Key(entry->item), [&](ENTRY* known) { filed = filed || known == entry; });
  return filed;
}

GRPPASSLIST::ENTRY* GRPPASSLIST::Unfiled(GRPPASS* pass) const
{
  // A pass is added at either end in the usual orders of priorities.
  for (ENTRY* end : {last, first})
    if (end && end->item == pass && !Filed(end))
      return end;
  for (ENTRY* n = first; n; n = n->next)
    if (n->item == pass && !Filed(n))
      return n;
  return nullptr;
}

GRPPASSLIST::ENTRY* GRPPASSLIST::First(GRPPASS* pass) const
{
  ENTRY* const* filed = entries.Find(Key(pass));
  if (!filed)
    return nullptr;
  size_t count = 0;
  entries.Each(Key(pass), [&](ENTRY*) { count++; });
  if (count == 1)
    return *filed;
  // Listed more than once: the first along the list.
  for (ENTRY* n = first; n; n = n->next)
    if (n->item == pass)
      return n;
  return nullptr;
}

void GRPPASSLIST::Take(ENTRY* entry)
{
  entries.EraseIf(Key(entry->item), [entry](ENTRY* known) { return known == entry; }, true);
  Unlink(entry);
  delete entry;
}
