#ifndef MOPRA_MEDIA_SNDRESAMPLER_H
#define MOPRA_MEDIA_SNDRESAMPLER_H

#include <cstdint>

// Converts decoded sample frames to another layout, format and rate.
// Sample-format codes: 0 none, 1 unsigned 8-bit, 2 signed 16-bit, 3 signed
// 32-bit, 4 float, 5 double, 6 to 10 the planar forms of 1 to 5.
class SNDRESAMPLER
{
public:
  enum FORMAT
  {
    FORMAT_NONE = 0,
    FORMAT_S16 = 2
  };

  SNDRESAMPLER() = default;
  virtual ~SNDRESAMPLER() = default;
  SNDRESAMPLER(const SNDRESAMPLER&) = delete;
  SNDRESAMPLER& operator=(const SNDRESAMPLER&) = delete;

  // Layouts are channel masks.
  virtual bool Init(uint64_t outLayout, int outFormat, int outRate, uint64_t inLayout, int inFormat,
                    int inRate) = 0;
  // An array of planes for samples per channel in the format; the line size
  // is the bytes of one plane. Negative on failure.
  virtual int AllocSamples(uint8_t*** data, int* lineSize, int channels, int samples, int format) = 0;
  virtual void FreeSamples(uint8_t*** data) = 0;
  // Samples per channel written; negative on failure.
  virtual int Convert(uint8_t** out, int outCount, const uint8_t** in, int inCount) = 0;
  // The engine code of a library sample format.
  virtual int FromLibraryFormat(int format) = 0;
  // The most samples per channel the next Convert of inCount samples can
  // write (what the resampler holds back from before included).
  virtual int GetOutCount(int inCount) = 0;
};

#endif
