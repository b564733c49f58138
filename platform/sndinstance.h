#ifndef MOPRA_PLATFORM_SNDINSTANCE_H
#define MOPRA_PLATFORM_SNDINSTANCE_H

#include <atomic>

class SNDELEMENT;
class SNDFACTORY;
class SNDSOURCE;

// One start of an element on one voice, as PlaySound returns it. The voice
// owns it and deletes it when it is reclaimed or started again; the voice
// clears the playing flag when it notices that the sound has ended. The
// flags are read by the thread that feeds a stream while the manager's
// stream thread may end it.
class SNDINSTANCE
{
public:
  SNDINSTANCE() = default;
  SNDINSTANCE(SNDFACTORY* factory, SNDSOURCE* source, SNDELEMENT* element)
    : playing(true), factory(factory), source(source), element(element)
  {
  }
  virtual ~SNDINSTANCE() = default;
  SNDINSTANCE(const SNDINSTANCE&) = delete;
  SNDINSTANCE& operator=(const SNDINSTANCE&) = delete;

  SNDSOURCE* GetSource() { return source; }
  SNDELEMENT* GetElement() { return element; }
  SNDFACTORY* GetFactory() { return factory; }
  bool IsPlaying() const { return playing; }
  bool IsPaused() const { return paused; }

  // Each reaches the voice only while the sound plays.
  bool Stop();
  // Resumes a paused voice.
  bool Play();
  void SetVolume(float volume);
  void SetPitch(float pitch);
  float GetVolume();
  float GetPitch();

  // Written by the voice when it notices the end.
  void SetEnded(bool pausedAtEnd)
  {
    playing = false;
    paused = pausedAtEnd;
  }

protected:
  std::atomic<bool> playing{false};
  std::atomic<bool> paused{false};
  SNDFACTORY* factory = nullptr; // not owned
  SNDSOURCE* source = nullptr;   // not owned
  SNDELEMENT* element = nullptr; // not owned
};

#endif
