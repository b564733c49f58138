#ifndef MOPRA_MEDIA_OPENAL_SNDOPENAL_H
#define MOPRA_MEDIA_OPENAL_SNDOPENAL_H

#include <atomic>
#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"

class SNDELEMENT;
class SNDFILE;
class SNDINSTANCE;
class SNDOPENALELEMENT;
class SNDOPENALSOURCE;
class SNDOPENALSTREAMELEMENT;
class SNDWINDOWSFACTORY;
class KMUTEX;
class KTHREAD;
struct ALCdevice_struct;
struct ALCcontext_struct;

// The OpenAL back end of the sound manager: the default device with one
// context, a pool of voices as large as the device grants, each sound file
// decoded once into one buffer (or streamed), and a per-frame reclaim of
// ended voices. Every list walks under one re-entrant mutex: the loader
// thread loads and plays sounds while the main thread runs Update, and a
// thread may run StreamLoop.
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
  // Managers initialised while a rate is set open OpenAL Soft's loopback
  // device instead of the system's: it mixes 16-bit stereo at that rate,
  // only when asked (RenderLoopback). 0, the default, is the system's.
  static void SetLoopbackRate(int32_t frequency) { loopbackRate = frequency; }
  // Mixes the next frames into samples (interleaved stereo, 2 x frames
  // values); false without a loopback device.
  bool RenderLoopback(int16_t* samples, int32_t frames);
  virtual SNDELEMENT* CreateSound(const char16_t* name, bool stream) { return LoadSound(name, stream); }
  // The element of that name from the "sounds" folder, decoded once (or
  // opened for streaming); null when the file does not load or there is no
  // device.
  virtual SNDELEMENT* LoadSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* LoadSound(const GRPSTRING& name, bool stream);
  virtual SNDELEMENT* FindSound(const char16_t* name, bool stream);
  virtual SNDELEMENT* FindSound(const GRPSTRING& name, bool stream);
  virtual bool DeleteSound(SNDELEMENT* element);
  // An empty stream element fed by its caller (QueueData), listed and owned
  // by the manager.
  virtual SNDELEMENT* CreateStreamElement();
  // The element on the first free voice; its play handle, or null when no
  // voice is free or the device is lost. A stream is bound to the voice but not started: its
  // handle's Update queues it and starts it. A stream still bound to a voice
  // gives it up first and starts from its beginning.
  virtual SNDINSTANCE* PlaySound(SNDELEMENT* element);
  // Stops the first voice that plays the element and deletes its handle;
  // the next Update frees the voice.
  virtual void StopSound(SNDELEMENT* element);
  // Pauses the voice StopSound would stop, when it plays (a stream: while
  // its play lasts, started or not); its handle (whose Play resumes it), or
  // null.
  virtual SNDINSTANCE* PauseSound(SNDELEMENT* element);

  bool IsAnyPlaying();
  void StopAll();
  // Sets every voice's gain to the new master volume.
  void SetVolume(float volume);
  float GetVolume() const { return masterVolume; }
  // Notices a lost device (one line, every voice stopped); frees the voices
  // whose sound ended or was stopped (a stream's file is reopened from the
  // start); carries out the deletions asked for since the last call.
  void Update();
  // A thread routine: until the manager goes, updates every live stream
  // handle, then sleeps 1 ms.
  static void StreamLoop(SNDOPENAL* manager);
  // Runs StreamLoop on a thread the manager owns (once; nothing in the
  // engine asks for it): the destructor stops it and waits for its end
  // before it frees anything. False when the thread does not start.
  bool StartStreamThread();

  int32_t GetPoolSize() const { return poolSize; }
  uint32_t GetStreamCount() const { return streams.size; }
  int32_t GetErrorCode() const { return errorCode; }
  // The device said it is no longer connected (asked now while it was);
  // said in one line, the first time.
  bool IsDeviceLost();
  SNDOPENALSOURCE* GetVoice(int index) { return voices[(uint32_t)index]; }

private:
  static int32_t loopbackRate;
  ALCdevice_struct* device = nullptr;
  bool loopback = false;
  bool lost = false;
  ALCcontext_struct* context = nullptr;
  float masterVolume = 0.0f;
  SNDWINDOWSFACTORY* owner;
  KVECTOR<SNDOPENALSOURCE*> voices;     // owned
  KVECTOR<SNDOPENALELEMENT*> loaded;    // owned
  KVECTOR<SNDELEMENT*> pending;         // asked to be deleted
  KVECTOR<SNDOPENALELEMENT*> forgotten; // deleted from the list; owned
  KVECTOR<SNDOPENALSTREAMELEMENT*> streams; // owned, guarded by the mutex
  KMUTEX* mutex = nullptr;                   // owned; guards every list
  KTHREAD* streamThread = nullptr;           // owned; runs StreamLoop
  std::atomic<bool> stopping{false};
  int32_t poolSize = 0;
  int32_t errorCode = 0;

  void LogOpenFailure();
  bool OpenLoopback();
  bool BuildPool();
  SNDOPENALSOURCE* FindFreeVoice();
  // The voice a stream is bound to, or the first that plays a loaded sound.
  SNDOPENALSOURCE* FindVoice(SNDELEMENT* element);
  // The file of that name in the "sounds" folder, decoded or opened for
  // streaming; null when it does not load.
  SNDFILE* OpenSoundFile(const char16_t* name, bool stream);
  SNDELEMENT* LoadStream(const char16_t* name);
  SNDELEMENT* FindStream(const char16_t* name);
  void AddStream(SNDOPENALSTREAMELEMENT* element);
  SNDINSTANCE* PlayStream(SNDOPENALSTREAMELEMENT* element);
  void Reclaim(SNDOPENALSOURCE* voice);
  void ReclaimStream(SNDOPENALSOURCE* voice);
  void UpdateStreams();
  static uint32_t RunStreamLoop(void* manager);
  void DeletePending();
};

#endif
