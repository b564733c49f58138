#ifndef MOPRA_MEDIA_OPENAL_SNDOPENAL_H
#define MOPRA_MEDIA_OPENAL_SNDOPENAL_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"

class SNDELEMENT;
class SNDINSTANCE;
class SNDOPENALELEMENT;
class SNDOPENALSOURCE;
class SNDWINDOWSFACTORY;
struct ALCdevice_struct;
struct ALCcontext_struct;

// The OpenAL back end of the sound manager: the default device with one
// context, a pool of voices as large as the device grants, each sound file
// decoded once into one buffer, and a per-frame reclaim of ended voices.
// Main thread only.
class SNDOPENAL
{
public:
  // A device that never refuses a source stops the pool here.
  static const int MAX_VOICES = 1024;

  explicit SNDOPENAL(SNDWINDOWSFACTORY* owner);
  virtual ~SNDOPENAL();
  SNDOPENAL(const SNDOPENAL&) = delete;
  SNDOPENAL& operator=(const SNDOPENAL&) = delete;

  // Opens the device and the context and builds the pool. Without a device:
  // one log line naming the ALC error, false.
  virtual bool Init();
  virtual SNDELEMENT* CreateSound(const char16_t* name, bool stream) { return LoadSound(name, stream); }
  // The element of that name from the "sounds" folder, decoded once; null
  // when the file does not load or there is no device.
  virtual SNDELEMENT* LoadSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* LoadSound(const GRPSTRING& name, bool stream);
  virtual SNDELEMENT* FindSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* FindSound(const GRPSTRING& name, bool stream);
  virtual bool DeleteSound(SNDELEMENT* element);
  // Null: there are no stream elements yet.
  virtual SNDELEMENT* CreateStreamElement() { return nullptr; }
  // The element on the first free voice; its play handle, or null when no
  // voice is free.
  virtual SNDINSTANCE* PlaySound(SNDELEMENT* element);
  // Stops the first voice that plays the element and deletes its handle;
  // the next Update frees the voice.
  virtual void StopSound(SNDELEMENT* element);
  virtual SNDINSTANCE* PauseSound(SNDELEMENT* element);

  bool IsAnyPlaying();
  void StopAll();
  // Sets every voice's gain to the new master volume.
  void SetVolume(float volume);
  float GetVolume() const { return masterVolume; }
  // Frees the voices whose sound ended or was stopped; carries out the
  // deletions asked for since the last call.
  void Update();

  int32_t GetPoolSize() const { return poolSize; }
  int32_t GetErrorCode() const { return errorCode; }
  SNDOPENALSOURCE* GetVoice(int index) { return voices[(uint32_t)index]; }

private:
  ALCdevice_struct* device = nullptr;
  ALCcontext_struct* context = nullptr;
  float masterVolume = 0.0f;
  SNDWINDOWSFACTORY* owner;
  KVECTOR<SNDOPENALSOURCE*> voices;     // owned
  KVECTOR<SNDOPENALELEMENT*> loaded;    // owned
  KVECTOR<SNDELEMENT*> pending;         // asked to be deleted
  KVECTOR<SNDOPENALELEMENT*> forgotten; // deleted from the list; owned
  int32_t poolSize = 0;
  int32_t errorCode = 0;

  void LogOpenFailure();
  bool BuildPool();
  SNDOPENALSOURCE* FindFreeVoice();
  void Reclaim(SNDOPENALSOURCE* voice);
  void DeletePending();
};

#endif
