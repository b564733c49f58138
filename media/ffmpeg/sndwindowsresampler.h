#ifndef MOPRA_MEDIA_FFMPEG_SNDWINDOWSRESAMPLER_H
#define MOPRA_MEDIA_FFMPEG_SNDWINDOWSRESAMPLER_H

#include "media/sndresampler.h"

struct SwrContext;

// The resampler on FFmpeg's swresample. Its output is always signed 16-bit
// interleaved samples.
class SNDWINDOWSRESAMPLER : public SNDRESAMPLER
{
public:
  SNDWINDOWSRESAMPLER() = default;
  ~SNDWINDOWSRESAMPLER() override;

  // False when swresample refuses the conversion.
  bool Init(uint64_t outLayout, int outFormat, int outRate, uint64_t inLayout, int inFormat, int inRate) override;
  int AllocSamples(uint8_t*** data, int* lineSize, int channels, int samples, int format) override;
  void FreeSamples(uint8_t*** data) override;
  int Convert(uint8_t** out, int outCount, const uint8_t** in, int inCount) override;
  int FromLibraryFormat(int format) override;
  int GetOutCount(int inCount) override;
  // The library sample format of an engine code (codes outside 1 to 10 pass
  // unchanged).
  static int ToLibraryFormat(int code);

private:
  SwrContext* context = nullptr;
};

#endif
