/*
 * Finds loaded sounds by a group name and an element name, and plays or stops them through the
 * platform's sound manager. Add makes the group and loads the file; the other calls only look up
 * what is there, comparing exact names with null taken as empty. The calls nest under one lock
 * (Play takes it, then Find, then GetGroup), so that lock has to be re-entrant.
 */
#include "platform/sndregistry.h"

#include <mutex>

#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"

namespace
{
SNDREGISTRY* instance = nullptr;
// Threads that ask for the registry at once get the same one.
std::mutex instanceLock;

SNDFACTORY* SoundManager()
{
  return MOPRA::FACTORY::GetInstance()->GetSoundFactory();
}
} // namespace

SNDREGISTRY* SNDREGISTRY::GetInstance()
{
  // This guards the instance pointer only. The registry's own lock cannot do it, since it exists
  // only once the registry has been made.
  std::lock_guard<std::mutex> hold(instanceLock);
  if (!instance)
    instance = new SNDREGISTRY();
  return instance;
}

void SNDREGISTRY::DelInstance()
{
  std::lock_guard<std::mutex> hold(instanceLock);
  delete instance;
  instance = nullptr;
}

SNDREGISTRY::SNDREGISTRY() : lock(MOPRA::FACTORY::GetInstance()->CreateMutex())
{
}

SNDREGISTRY::~SNDREGISTRY()
{
  names.DeleteContents();
  // This deletes the lists themselves; the elements they point to are left alone.
  lists.DeleteContents();
  delete lock;
}

KVECTOR<SNDELEMENT*>* SNDREGISTRY::GetGroup(const char16_t* group)
{
  KMUTEXLOCK hold(lock);
  for (uint32_t i = 0; i < names.size; i++)
    if (*names[i] == (group ? group : u""))
      return lists[i];
  return nullptr;
}

SNDELEMENT* SNDREGISTRY::FindIn(KVECTOR<SNDELEMENT*>* list, const char16_t* element)
{
  if (!list)
    return nullptr;
  for (uint32_t i = 0; i < list->size; i++)
  {
    SNDELEMENT* candidate = (*list)[i];
    if (candidate && *candidate->GetName() == (element ? element : u""))
      return candidate;
  }
  return nullptr;
}

void SNDREGISTRY::Add(const GRPSTRING& file, const GRPSTRING& group)
{
  KMUTEXLOCK hold(lock);
  const char16_t* groupName = group.Get() ? group.Get() : u"";
  KVECTOR<SNDELEMENT*>* list = GetGroup(groupName);
  if (!list)
  {
    // Name and list are added together under the lock, which keeps their indexes equal for
    // GetGroup.
    names.Add(new GRPSTRING(group));
    list = new KVECTOR<SNDELEMENT*>();
    lists.Add(list);
  }
  const char16_t* fileName = file.Get() ? file.Get() : u"";
  // The file name is compared with the names of the loaded elements, so a repeated Add loads
  // nothing new.
  if (FindIn(list, fileName))
    return;
  SNDFACTORY* manager = SoundManager();
  SNDELEMENT* element = manager ? manager->LoadSound(fileName, false) : nullptr;
  // A failed load leaves the group in place without the element, so a later Add of the same file
  // tries again.
  if (element)
    list->Add(element);
}

SNDELEMENT* SNDREGISTRY::Find(const char16_t* element, const char16_t* group)
{
  KMUTEXLOCK hold(lock);
  return FindIn(GetGroup(group), element);
}

void SNDREGISTRY::Play(const char16_t* element, const char16_t* group, float volume)
{
  KMUTEXLOCK hold(lock);
  SNDELEMENT* found = Find(element, group);
  SNDFACTORY* manager = found ? SoundManager() : nullptr;
  if (!manager)
    return;
  // The volume is set on the shared element, not on this one play, and comes before PlaySound so
  // that the start can use it.
  found->SetVolume(volume);
  manager->PlaySound(found);
}

void SNDREGISTRY::Stop(const char16_t* element, const char16_t* group)
{
  KMUTEXLOCK hold(lock);
  SNDELEMENT* found = Find(element, group);
  SNDFACTORY* manager = found ? SoundManager() : nullptr;
  if (manager)
    manager->StopSound(found);
}
