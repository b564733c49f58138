/*
 * Loads a sound in one of two ways: whole, decoded into one sample buffer after which the decoder
 * is deleted, or as a stream, where the opened decoder stays in place. Reopen swaps that decoder
 * for a new one on the path Load saved. Both ways take the format fields from the decoder.
 */
#include "media/ffmpeg/sndfileffmpeg.h"

#include <vector>

#include "foundation/kbuffer.h"
#include "foundation/klogsink.h"
#include "media/ffmpeg/sndcodecffmpeg.h"
#include "platform/moprafactory.h"

namespace
{
const int BYTES_PER_SAMPLE = 2;
} // namespace

SNDFILEFFMPEG::~SNDFILEFFMPEG()
{
  DeleteCodec();
  delete samples;
}

void SNDFILEFFMPEG::DeleteCodec()
{
  // Clearing the pointer lets this run again, as when the destructor follows a full load.
  delete codec;
  codec = nullptr;
}

bool SNDFILEFFMPEG::Fail(const char* reason)
{
  KLOGSINK::Log("SNDFILEFFMPEG::Load", 4, "%ls: %s", path.Get() ? path.Get() : u"", reason);
  return false;
}

bool SNDFILEFFMPEG::Exists(const char16_t* file)
{
  GRPFACTORY* graphics = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPFILE* probe = graphics ? graphics->CreateFile() : nullptr;
  bool opened = probe && probe->Open(file, GRPFILE::MODE_READ) == 0;
  delete probe;
  return opened;
}

bool SNDFILEFFMPEG::OpenCodec()
{
  DeleteCodec();
  SNDCODECFFMPEG* decoder = new SNDCODECFFMPEG();
  // Stored before Init runs, so that after a failure the callers can still ask the decoder for its
  // reason.
  codec = decoder;
  decoder->Open(path.Get());
  return decoder->Init();
}

void SNDFILEFFMPEG::CopyFormat(const SNDCODECFFMPEG* from)
{
  duration = from->GetDuration();
  channels = (uint16_t)from->GetChannels();
  rate = from->GetRate();
  totalSamples = from->GetTotalSamples();
}

bool SNDFILEFFMPEG::Load(const char16_t* file, const char16_t* callerName, bool stream)
{
  name = callerName;
  path = file ? file : u"";
  if (!file || !Exists(file))
    return Fail("cannot open the file");
  if (!OpenCodec())
    return Fail(codec->GetFailure());
  SNDCODECFFMPEG* decoder = (SNDCODECFFMPEG*)codec;
  if (stream)
  {
    CopyFormat(decoder);
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!decoder->DecodeAll(bytes))
    return Fail(decoder->GetFailure());
  if (bytes.empty())
    return Fail("no samples decoded");
  KBUFFER* decoded = new KBUFFER();
  if (!decoded->Add(bytes.data(), (uint32_t)bytes.size()))
  {
    delete decoded;
    return Fail("out of memory");
  }
  // The former samples go only once the new ones are complete, so a load that fails while decoding
  // keeps them.
  delete samples;
  samples = decoded;
  CopyFormat(decoder);
  // The decoded bytes tell the length; a header may have none, or count
  // the encoder's delay and padding.
  totalSamples = (int32_t)(bytes.size() / BYTES_PER_SAMPLE);
  // The total counts the samples of all channels: 176400 bytes are 88200 samples, which in stereo
  // at 44100 Hz last 1 second.
  duration = (float)((double)totalSamples / channels / rate);
  DeleteCodec();
  return true;
}

bool SNDFILEFFMPEG::Reopen()
{
  if (!OpenCodec())
  {
    KLOGSINK::Log("SNDFILEFFMPEG::Reopen", 4, "%ls: %s", path.Get() ? path.Get() : u"", codec->GetFailure());
    DeleteCodec();
    return false;
  }
  // The file may have been replaced by one of another format.
  CopyFormat((SNDCODECFFMPEG*)codec);
  return true;
}
