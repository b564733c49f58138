#ifndef MOPRA_PLATFORM_SNDSOURCE_H
#define MOPRA_PLATFORM_SNDSOURCE_H

#include <cstdint>

class SNDELEMENT;
class SNDINSTANCE;

// One voice of a sound manager's pool. The base stores its element and play
// handle and does nothing else; a back end derives the real voice. The
// process-wide count of live voices is the statistics line's "Si:" value.
class SNDSOURCE
{
public:
  SNDSOURCE();
  // Deletes the play handle.
  virtual ~SNDSOURCE();
  SNDSOURCE(const SNDSOURCE&) = delete;
  SNDSOURCE& operator=(const SNDSOURCE&) = delete;

  virtual void Stop() {}
  virtual void Pause() {}
  virtual void Play() {}
  virtual void SetLoop(bool loop) {}
  virtual bool IsPlaying() { return false; }
  virtual bool IsStopped() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void SetVolume(float volume) {}
  virtual float GetVolume() { return 0.0f; }
  virtual void SetPitch(float pitch) {}
  virtual float GetPitch() { return 0.0f; }
  virtual void SetElement(SNDELEMENT* value) { element = value; }
  virtual SNDELEMENT* GetElement() { return element; }
  virtual void SetSecondOffset(float seconds) {}
  virtual void SetSampleOffset(int32_t samples) {}

  SNDINSTANCE* GetInstance() { return instance; }
  // Deletes the current handle and keeps the new one (null clears).
  void SetInstance(SNDINSTANCE* value);
  // A handle is set and still playing.
  bool HasLiveInstance();

  static int32_t GetLiveCount();

protected:
  SNDELEMENT* element = nullptr; // not owned
  SNDINSTANCE* instance = nullptr;
};

#endif
