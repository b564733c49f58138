/*
 * Gives silent defaults for the sound calls and builds the shared paths from virtual steps:
 * CreateSound goes through LoadSound, GetSound through FindSound, and playing by name through
 * GetSound, CreateSound and PlaySound. A derived manager that overrides the steps therefore gets
 * these paths as well. Play handles to be freed pass through a guarded queue, which QueueRelease
 * fills and Update empties.
 */
#include "platform/sndfactory.h"

#include "platform/grpdir.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

SNDFACTORY::SNDFACTORY() : queueLock(MOPRA::FACTORY::GetInstance()->CreateMutex())
{
}

SNDFACTORY::~SNDFACTORY()
{
  delete queueLock;
}

SNDELEMENT* SNDFACTORY::LoadSound(const char16_t* name, bool stream)
{
  return nullptr;
}

SNDELEMENT* SNDFACTORY::CreateSound(const char16_t* name, bool stream)
{
  return LoadSound(name, stream);
}

SNDELEMENT* SNDFACTORY::LoadSoundByName(const GRPSTRING& name, bool stream)
{
  return nullptr;
}

SNDELEMENT* SNDFACTORY::FindSound(const char16_t* name, bool stream)
{
  return nullptr;
}

SNDELEMENT* SNDFACTORY::GetSound(const char16_t* name, bool stream)
{
  return FindSound(name, stream);
}

SNDELEMENT* SNDFACTORY::FindSoundByName(const GRPSTRING& name, bool stream)
{
  return nullptr;
}

bool SNDFACTORY::DeleteSound(SNDELEMENT* element)
{
  return false;
}

SNDELEMENT* SNDFACTORY::CreateStreamElement()
{
  return nullptr;
}

bool SNDFACTORY::LoadFolder(const char16_t* folder)
{
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  GRPDIR* dir = platform->CreateDir();
  if (!dir)
    return false;
  KVECTOR<GRPSTRING*> names;
  bool result = false;
  if (dir->List(folder, names, GRPDIR::LIST_FILES))
  {
    result = names.size > 0;
    // The loads go to the platform's manager, which need not be this object. Without one, the
    // first name already ends the loop with false.
    SNDFACTORY* manager = platform->GetSoundFactory();
    // The names are passed on as the directory listed them, with no folder put in front here.
    // Sounds loaded before a failing one stay loaded.
    for (uint32_t i = 0; i < names.size && result; i++)
      result = manager && manager->LoadSoundByName(*names[i], false) != nullptr;
  }
  // The listed strings belong to this method, so they are deleted on success and on failure alike.
  names.DeleteContents();
  delete dir;
  return result;
}

SNDINSTANCE* SNDFACTORY::PlaySound(SNDELEMENT* element)
{
  return nullptr;
}

SNDINSTANCE* SNDFACTORY::PlaySoundByName(const char16_t* name)
{
  SNDELEMENT* element = GetSound(name, false);
  // A sound not yet loaded is loaded here, so the first play of a name can cost a load.
  if (!element)
    element = CreateSound(name, false);
  return element ? PlaySound(element) : nullptr;
}

SNDINSTANCE* SNDFACTORY::PlaySoundByName(const char* name)
{
  GRPSTRING wide;
  if (name)
    wide.ConvertFromUTF8(std::string(name));
  return PlaySoundByName(wide.Get() ? wide.Get() : u"");
}

void SNDFACTORY::StopSound(SNDELEMENT* element)
{
}

SNDINSTANCE* SNDFACTORY::PauseSound(SNDELEMENT* element)
{
  return nullptr;
}

bool SNDFACTORY::IsAnyPlaying()
{
  return false;
}

void SNDFACTORY::StopAll()
{
}

void SNDFACTORY::SetVolume(float volume)
{
}

float SNDFACTORY::GetVolume()
{
  return 0.0f;
}

SNDRESAMPLER* SNDFACTORY::CreateResampler()
{
  return nullptr;
}

SNDFILE* SNDFACTORY::CreateSoundFile()
{
  return nullptr;
}

void SNDFACTORY::UpdatePlatform()
{
}

void SNDFACTORY::Update()
{
  // While inactive, the queue is left alone and its instances wait for an Update with the flag
  // set.
  if (!active)
    return;
  UpdatePlatform();
  // Taken out under the lock, deleted outside it.
  std::vector<SNDINSTANCE*> released;
  {
    KMUTEXLOCK lock(queueLock);
    // The swap leaves the queue empty, so an instance queued during the deletes below waits for
    // the next Update.
    released.swap(releaseQueue);
  }
  for (SNDINSTANCE* instance : released)
    delete instance;
}

void SNDFACTORY::QueueRelease(SNDINSTANCE* instance)
{
  KMUTEXLOCK lock(queueLock);
  // The queue takes over the instance. It must be queued once only, as Update deletes each entry.
  releaseQueue.push_back(instance);
}
