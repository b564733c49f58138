// The sound file reader: the bytes through a temporary file into a
// whole-file load (demultiplexer, decoder and resampler).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/grpstring.h"
#include "fuzz/fuzztempfile.h"
#include "media/ffmpeg/sndfileffmpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string path = WriteFuzzFile("fuzz.snd", data, size);
  if (path.empty())
    return 0;

  GRPSTRING wide(path.c_str());
  SNDFILEFFMPEG sound;
  if (sound.Load(wide.Get(), u"fuzz.snd", false))
    sound.GetSamples();
  return 0;
}
