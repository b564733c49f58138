/*
 * Gives the drawables a followed pass has newly listed, by checking its list against a locked set
 * of those already given; an unchanged change counter skips the copy.
 */
#include "graphics/grppassfollower.h"

#include "graphics/grppass.h"

void GRPPASSFOLLOWER::TakeNews(GRPPASS* followed, KVECTOR<GRPDRAWABLE*>& added)
{
  added.size = 0;
  if (!followed)
    return;
  // Read before the list is copied, so a change in between differs from the stored count and is
  // looked at next time.
  const uint64_t now = followed->GetListChanges();
  if (followed == pass && now == changes)
    return;
  KVECTOR<GRPDRAWABLE*> listed;
  followed->GetDrawables(listed);
  std::lock_guard<std::mutex> guard(lock);
  if (followed != pass)
    known.clear();
  pass = followed;
  changes = now;
  for (uint32_t i = 0; i < listed.size; i++)
    if (listed.data[i] && known.insert(listed.data[i]).second)
      added.Add(listed.data[i]);
}

void GRPPASSFOLLOWER::Forget(GRPDRAWABLE* drawable)
{
  std::lock_guard<std::mutex> guard(lock);
  known.erase(drawable);
}

void GRPPASSFOLLOWER::Reset()
{
  std::lock_guard<std::mutex> guard(lock);
  known.clear();
  pass = nullptr;
  changes = 0;
}
