#include "graphics/grppassfollower.h"

#include "graphics/grppass.h"

void GRPPASSFOLLOWER::TakeNews(GRPPASS* followed, KVECTOR<GRPDRAWABLE*>& added)
{
  added.size = 0;
  if (!followed)
    return;
  if (followed == pass && followed->GetListChanges() == changes)
    return;
  if (followed != pass)
    known.clear();
  pass = followed;
  changes = followed->GetListChanges();
  KVECTOR<GRPDRAWABLE*> listed;
  followed->GetDrawables(listed);
  std::unordered_set<GRPDRAWABLE*> now(listed.data, listed.data + listed.size);
  for (uint32_t i = 0; i < listed.size; i++)
    if (listed.data[i] && !known.count(listed.data[i]))
    {
      added.Add(listed.data[i]);
      known.insert(listed.data[i]);
    }
  // Those gone from the list are new again when they come back.
  known.swap(now);
}
