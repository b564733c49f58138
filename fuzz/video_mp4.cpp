// The video decoder: the bytes through a temporary file, opened, read ahead
// and decoded for a few pictures on a clock that is always due.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/grpstring.h"
#include "fuzz/fuzztempfile.h"
#include "media/ffmpeg/videocodech264ffmpeg.h"
#include "platform/mopratimer.h"

namespace
{
class LATECLOCK : public MOPRA::TIMER
{
public:
  uint64_t now = 0;
  uint64_t GetTicks() override { return now += 1000000; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string path = WriteFuzzFile("fuzz.mp4", data, size);
  if (path.empty())
    return 0;

  VIDEOCODECH264FFMPEG decoder(nullptr);
  decoder.SetTimer(new LATECLOCK());
  GRPSTRING wide(path.c_str());
  if (!decoder.Open(wide) || !decoder.Init())
    return 0;
  for (int step = 0; step < 64 && decoder.IsPlaying(); step++)
  {
    decoder.ReadAhead();
    decoder.Decode();
  }
  return 0;
}
