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
    releasedFrames += queued[0]->GetFrames();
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

void SNDOPENALSTREAMELEMENT::MarkPassEnd()
{
  passEnds.push_back(releasedFrames + queuedFrames);
}

uint64_t SNDOPENALSTREAMELEMENT::PlayedFrames()
{
  // A voice that ran dry played its whole queue.
  if (voice->HasRunDry())
    return releasedFrames + queuedFrames;
  return releasedFrames + (uint64_t)voice->GetSampleOffset();
}

bool SNDOPENALSTREAMELEMENT::EndAtPassEnd()
{
  if (passEnds.empty() || !voice)
    return false;
  // The ends already played are forgotten.
  uint64_t played = PlayedFrames();
  size_t passed = 0;
  while (passed < passEnds.size() && passEnds[passed] <= played)
    passed++;
  passEnds.erase(passEnds.begin(), passEnds.begin() + (long)passed);
  if (passEnds.empty())
    return false;
  const uint64_t end = passEnds[0] - releasedFrames;
  passEnds.clear();
  // OpenAL takes no buffer off a queue before it has played: the queue is
  // taken off whole and its buffers up to the end queued again.
  int32_t frame = voice->TakeQueue();
  uint64_t kept = 0;
  uint32_t count = 0;
  for (; count < queued.size && kept + queued[count]->GetFrames() <= end; count++)
    kept += queued[count]->GetFrames();
  for (uint32_t i = count; i < queued.size; i++)
  {
    duration -= (float)((double)queued[i]->GetFrames() / rate);
    delete queued[i];
  }
  queued.size = count;
  queuedFrames = kept;
  for (uint32_t i = 0; i < count; i++)
    voice->QueueBuffer(queued[i]);
  if ((uint64_t)frame < kept)
    voice->SetStartFrame(frame);
  return true;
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
  releasedFrames += queuedFrames;
  queuedFrames = 0;
  passEnds.clear();
}
