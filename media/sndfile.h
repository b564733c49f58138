#ifndef MOPRA_MEDIA_SNDFILE_H
#define MOPRA_MEDIA_SNDFILE_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "media/mediafile.h"

class KBUFFER;
class MEDIAFRAMEREADER;

// A sound file decoded to signed 16-bit interleaved samples at its own rate,
// mono or stereo. The base loads nothing.
class SNDFILE : public MEDIAFILE
{
public:
  // Decodes the whole file (stream false) or opens it for streaming.
  virtual bool Load(GRPSTRING path, const char16_t* name, bool stream);
  virtual bool Load(const char16_t* path, const char16_t* name, bool stream) { return false; }
  // Restarts decoding from the beginning (streams).
  virtual bool Reopen() { return true; }

  int32_t GetTotalSamples() const { return totalSamples; }
  KBUFFER* GetSamples() const { return samples; }
  float GetDuration() const { return duration; }
  uint16_t GetChannels() const { return channels; }
  int32_t GetRate() const { return rate; }
  const GRPSTRING& GetName() const { return name; }
  MEDIACODEC* GetCodec() const { return codec; }
  MEDIAFRAMEREADER* GetReader() const;
  // Forgets the format and the samples (the buffer is not freed).
  void Reset();
  // Writes the decoded bytes unchanged to the file (made when missing).
  bool Save(const char16_t* path);

protected:
  int32_t totalSamples = 0; // of all channels together
  KBUFFER* samples = nullptr;
  float duration = 0.0f; // seconds
  uint16_t channels = 0;
  int32_t rate = 0;
  GRPSTRING name;
};

#endif
