#ifndef MOPRA_MEDIA_OPENAL_SNDOPENALBUFFER_H
#define MOPRA_MEDIA_OPENAL_SNDOPENALBUFFER_H

#include <cstdint>

// One OpenAL buffer.
class SNDOPENALBUFFER
{
public:
  SNDOPENALBUFFER() = default;
  ~SNDOPENALBUFFER() { Delete(); }
  SNDOPENALBUFFER(const SNDOPENALBUFFER&) = delete;
  SNDOPENALBUFFER& operator=(const SNDOPENALBUFFER&) = delete;

  void Generate();
  void Delete();
  // Signed 16-bit samples, stereo for 2 channels and mono otherwise; the
  // rate in samples per second.
  void Upload(int channels, const void* data, uint32_t size, int32_t rate);
  uint32_t GetName() const { return name; }
  // Sample frames (one sample of each channel) of the last upload.
  uint32_t GetFrames() const { return frames; }

private:
  uint32_t name = 0;
  uint32_t frames = 0;
};

#endif
