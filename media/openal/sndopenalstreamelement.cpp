#include "media/openal/sndopenalstreamelement.h"

#include "foundation/klogsink.h"
#include "media/openal/sndopenalbuffer.h"
#include "media/openal/sndopenalsource.h"
#include "media/sndfile.h"
#include "platform/sndinstance.h"

namespace
{
const int BYTES_PER_SAMPLE = 2;
} // namespace

SNDOPENALSTREAMELEMENT::~SNDOPENALSTREAMELEMENT()
{
  delete file;
  file = nullptr;
  StreamStop();
  voice = nullptr;
}

void SNDOPENALSTREAMELEMENT::SetFile(SNDFILE* value)
{
  file = value;
  if (!file)
    return;
  name = file->GetName();
  SetFormat(file->GetChannels(), (uint32_t)file->GetRate());
}

bool SNDOPENALSTREAMELEMENT::Play()
{
  return voice && voice->PlayIfIdle();
}

bool SNDOPENALSTREAMELEMENT::IsPlaying()
{
  return voice && voice->IsPlaying();
}

void SNDOPENALSTREAMELEMENT::QueueData(uint32_t size, const uint8_t* data)
{
  // A format of 0 would divide by zero and make a buffer at rate 0.
  if (size == 0 || !data || !voice || channels == 0 || rate == 0)
    return;
  ReleasePlayed();
  SNDOPENALBUFFER* buffer = new SNDOPENALBUFFER();
  buffer->Generate();
  buffer->Upload(channels, data, size, rate);
  if (!voice->QueueBuffer(buffer))
  {
    // Not counted as queued: it would never play.
    if (!refused)
      KLOGSINK::Log("SNDOPENALSTREAMELEMENT::QueueData", 4, "%ls: the voice refused a queued buffer",
                    name.Get() ? name.Get() : u"");
    refused = true;
    delete buffer;
    return;
  }
  duration += (float)((double)size / ((double)rate * channels * BYTES_PER_SAMPLE));
  queued.Add(buffer);
  queuedFrames += buffer->GetFrames();
}

void SNDOPENALSTREAMELEMENT::ReleasePlayed()
{
  // The played buffers are the first of the list, as they were queued.
  int32_t played = voice ? voice->UnqueuePlayed() : 0;
  for (int32_t i = 0; i < played && queued.size > 0; i++)
  {
    queuedFrames -= queued[0]->GetFrames();
    delete queued[0];
    queued.DeleteIndex(0);
  }
}

float SNDOPENALSTREAMELEMENT::GetSecondsAhead()
{
  if (!voice || rate == 0)
    return 0.0f;
  int64_t ahead = (int64_t)queuedFrames - voice->GetSampleOffset();
  return ahead > 0 ? (float)((double)ahead / rate) : 0.0f;
}

SNDINSTANCE* SNDOPENALSTREAMELEMENT::GetLiveHandle()
{
  SNDINSTANCE* handle = voice ? voice->GetInstance() : nullptr;
  return handle && handle->IsPlaying() ? handle : nullptr;
}

bool SNDOPENALSTREAMELEMENT::HasRunDry()
{
  return voice && voice->HasRunDry();
}

bool SNDOPENALSTREAMELEMENT::RanDry()
{
  if (!HasRunDry())
    return false;
  StreamStop(); // every queued buffer has played
  return true;
}

void SNDOPENALSTREAMELEMENT::StreamStop()
{
  if (voice)
    voice->ClearQueue();
  for (uint32_t i = 0; i < queued.size; i++)
    delete queued[i]; // deletes its OpenAL buffer
  queued.size = 0;
  queuedFrames = 0;
}
