#ifndef MOPRA_PLATFORM_SNDELEMENT_H
#define MOPRA_PLATFORM_SNDELEMENT_H

#include <cstdint>

#include "foundation/grpstring.h"

class SNDFILE;

// A loaded sound, found by the name it was loaded under, with its playing
// parameters. The base stores and returns them; a back end derives the
// element that holds the sound data and owns the decoded file (the file's
// class lives above the platform).
class SNDELEMENT
{
public:
  SNDELEMENT() = default;
  virtual ~SNDELEMENT() = default;
  SNDELEMENT(const SNDELEMENT&) = delete;
  SNDELEMENT& operator=(const SNDELEMENT&) = delete;

  virtual const GRPSTRING* GetName() { return &name; }
  virtual void SetLoop(bool value) { loop = value; }
  virtual bool IsLoop() { return loop; }
  // The element's own volume (1.0 full), combined with the master volume.
  virtual void SetVolume(float value) { volume = value; }
  virtual float GetVolume() { return volume; }
  virtual void SetPitch(float value) { pitch = value; }
  virtual float GetPitch() { return pitch; }
  // Seconds.
  virtual void SetDuration(float value) { duration = value; }
  virtual float GetDuration() { return duration; }
  // Samples per channel.
  virtual void SetSamples(int32_t value) { samples = value; }
  virtual int32_t GetSamples() { return samples; }
  virtual bool IsStream() { return stream; }
  virtual void SetFile(SNDFILE* value) { file = value; }
  virtual SNDFILE* GetFile() { return file; }

protected:
  GRPSTRING name;
  SNDFILE* file = nullptr;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  float duration = 0.0f;
  int32_t samples = 0;
  bool stream = false;
};

#endif
