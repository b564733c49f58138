/*
 * Converts sound through one swresample context, which Init builds anew on each successful call
 * and the destructor frees. Without a context, Convert returns -1 and GetOutCount 0. Sample format
 * codes are shifted by one on their way to and from the library.
 */
#include "media/ffmpeg/sndwindowsresampler.h"

#include "media/ffmpeg/ffmpeglibrary.h"

namespace
{
// Library formats 0 to 9 are engine codes 1 to 10.
const int LIBRARY_FORMATS = 10;
} // namespace

SNDWINDOWSRESAMPLER::~SNDWINDOWSRESAMPLER()
{
  // Only a resampler that loaded FFmpeg holds a context.
  if (context)
    Av().swr_free(&context);
}

int SNDWINDOWSRESAMPLER::ToLibraryFormat(int code)
{
  // Code 10 becomes 9, while 0 stays 0 and so names the same format as code 1.
  return code >= 1 && code <= LIBRARY_FORMATS ? code - 1 : code;
}

int SNDWINDOWSRESAMPLER::FromLibraryFormat(int format)
{
  return format >= 0 && format < LIBRARY_FORMATS ? format + 1 : FORMAT_NONE;
}

bool SNDWINDOWSRESAMPLER::Init(uint64_t outLayout, int outFormat, int outRate, uint64_t inLayout, int inFormat,
                               int inRate)
{
  if (!FFMPEGLIBRARY::Load())
    return false;
  // Freeing also nulls the pointer, so the allocation below makes a new context instead of
  // changing the old one.
  Av().swr_free(&context);
  AVChannelLayout out, in;
  if (Av().av_channel_layout_from_mask(&out, outLayout) < 0 || Av().av_channel_layout_from_mask(&in, inLayout) < 0)
    return false;
  // The output is signed 16-bit whatever code is passed.
  int result = Av().swr_alloc_set_opts2(&context, &out, AV_SAMPLE_FMT_S16, outRate, &in,
                                   (AVSampleFormat)ToLibraryFormat(inFormat), inRate, 0, nullptr);
  // The context keeps its own copies of the layouts, so these go whether or not it was made.
  Av().av_channel_layout_uninit(&out);
  Av().av_channel_layout_uninit(&in);
  if (result < 0 || !context || Av().swr_init(context) < 0)
  {
    Av().swr_free(&context);
    return false;
  }
  return true;
}

int SNDWINDOWSRESAMPLER::AllocSamples(uint8_t*** data, int* lineSize, int channels, int samples, int format)
{
  if (!FFMPEGLIBRARY::Load())
    return AVERROR(ENOSYS);
  return Av().av_samples_alloc_array_and_samples(data, lineSize, channels, samples,
                                            (AVSampleFormat)ToLibraryFormat(format), 0);
}

void SNDWINDOWSRESAMPLER::FreeSamples(uint8_t*** data)
{
  // Only samples FFmpeg allocated are there to free.
  if (!*data)
    return;
  // The sample block goes first, since its address is stored in the pointer array freed next. That
  // second call nulls the caller's pointer, so freeing again does nothing.
  Av().av_freep(&(*data)[0]);
  Av().av_freep(data);
}

int SNDWINDOWSRESAMPLER::Convert(uint8_t** out, int outCount, const uint8_t** in, int inCount)
{
  if (!context)
    return -1;
  return Av().swr_convert(context, out, outCount, in, inCount);
}

int SNDWINDOWSRESAMPLER::GetOutCount(int inCount)
{
  return context ? Av().swr_get_out_samples(context, inCount) : 0;
}
