// The sound file reader: the bytes through a temporary file into a
// whole-file load (demultiplexer, decoder and resampler).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/grpstring.h"
#include "media/ffmpeg/sndfileffmpeg.h"

namespace
{
std::string FilePath()
{
  static std::string path;
  if (path.empty())
  {
    char pattern[] = "/tmp/mopra-fuzz-sound-XXXXXX";
    path = std::string(mkdtemp(pattern) ? pattern : "/tmp") + "/fuzz.snd";
  }
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string path = FilePath();
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);

  GRPSTRING wide(path.c_str());
  SNDFILEFFMPEG sound;
  if (sound.Load(wide.Get(), u"fuzz.snd", false))
    sound.GetSamples();
  return 0;
}
