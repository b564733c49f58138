#ifndef MOPRA_PLATFORM_SNDFACTORY_H
#define MOPRA_PLATFORM_SNDFACTORY_H

#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "platform/sndelement.h"
#include "platform/sndinstance.h"

class KMUTEX;
class SNDRESAMPLER;
class SNDFILE;

// The sound-manager interface. The base class is itself a working, silent
// manager: every load gives null and every play does nothing. The platform
// factory makes the OpenAL one instead when the sound switch is on.
// Narrow names are UTF-8.
class SNDFACTORY
{
public:
  SNDFACTORY();
  // Frees both lists; the instances in them are not deleted.
  virtual ~SNDFACTORY();
  SNDFACTORY(const SNDFACTORY&) = delete;
  SNDFACTORY& operator=(const SNDFACTORY&) = delete;

  virtual SNDELEMENT* LoadSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* CreateSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* LoadSoundByName(const GRPSTRING& name, bool stream);
  virtual SNDELEMENT* FindSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* GetSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* FindSoundByName(const GRPSTRING& name, bool stream);
  virtual bool DeleteSound(SNDELEMENT* element);
  virtual SNDELEMENT* CreateStreamElement();
  // Loads every file of the folder through the platform's sound manager;
  // false for an empty folder and at the first file that does not load.
  virtual bool LoadFolder(const char16_t* folder);
  virtual SNDINSTANCE* PlaySound(SNDELEMENT* element);
  // The loaded element of that name, else a new load, then played.
  virtual SNDINSTANCE* PlaySoundByName(const char16_t* name);
  virtual SNDINSTANCE* PlaySoundByName(const char* name);
  virtual void StopSound(SNDELEMENT* element);
  // The paused sound's play handle, or null.
  virtual SNDINSTANCE* PauseSound(SNDELEMENT* element);
  virtual bool IsAnyPlaying();
  virtual void StopAll();
  // Master volume, 1.0 full.
  virtual void SetVolume(float volume);
  virtual float GetVolume();
  virtual SNDRESAMPLER* CreateResampler();
  virtual SNDFILE* CreateSoundFile();
  virtual void UpdatePlatform();

  // The per-frame step: while active, UpdatePlatform and then the queued
  // instances are deleted. The queue is guarded: the loader thread plays
  // sounds while the main thread runs this.
  void Update();
  bool IsActive() const { return active; }
  void QueueRelease(SNDINSTANCE* instance);

protected:
  KVECTOR<SNDINSTANCE*> instances;
  std::vector<SNDINSTANCE*> releaseQueue;
  bool active = false;

private:
  KMUTEX* queueLock = nullptr; // owned, re-entrant
};

#endif
