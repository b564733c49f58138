#include "media/sndstreaminstance.h"

#include "foundation/kbuffer.h"
#include "foundation/klogsink.h"
#include "media/mediacodec.h"
#include "media/mediaframereader.h"
#include "media/sndfile.h"
#include "media/sndstreamelement.h"
#include "platform/sndsource.h"

namespace
{
const int BYTES_PER_SAMPLE = 2;
} // namespace

bool SNDSTREAMINSTANCE::Update()
{
  SNDSTREAMELEMENT* stream = dynamic_cast<SNDSTREAMELEMENT*>(element);
  // A handle that was stopped, or ended, stays so.
  if (!stream || !playing)
    return true;
  SNDFILE* file = stream->GetFile();
  // Fed by its caller, who starts its voice, and again after it ran dry
  // while more was to come.
  if (!file)
  {
    if (stream->IsComplete())
      FollowVoice(stream);
    return true;
  }
  MEDIAFRAMEREADER* reader = file->GetReader();
  bool ended = over || (reader && reader->IsEnd());
  // Switched off, a looped stream ends with the pass its voice plays: what
  // was read of the next goes and nothing more is read; the voice starts
  // again where it stopped.
  if (!over && !stream->IsLoop() && stream->EndAtPassEnd())
  {
    over = ended = true;
    started = false;
  }
  // A queue that ran out before the end (a paused caller, a decoder slower
  // than the sound) starts again as at first, once enough is queued anew.
  if (started && !ended && stream->RanDry())
  {
    started = false;
    bufferedSeconds = 0.0f;
  }
  // A file with less than the start's worth starts once it has no more. A
  // paused stream starts once it is played again.
  if (!started && (bufferedSeconds >= START_SECONDS || (ended && stream->GetDuration() > 0.0f)) && stream->Play())
  {
    playing = true;
    started = true;
  }
  if (ended)
  {
    // A file that gave no sound at all has nothing to start.
    if (stream->GetDuration() <= 0.0f)
      playing = false;
    else
      FollowVoice(stream);
  }
  QueuePackets(stream);
  return true;
}

void SNDSTREAMINSTANCE::FollowVoice(SNDSTREAMELEMENT* stream)
{
  // Sound queued (or about to be) on a voice not started yet is pending,
  // not over; a paused voice plays.
  if (source && !source->IsPlaying() && stream->HasRunDry())
    playing = false;
}

void SNDSTREAMINSTANCE::QueuePackets(SNDSTREAMELEMENT* stream)
{
  // Before its start a stream reads until its start's worth is queued,
  // however short its packets are. A playing voice gets one packet a step,
  // none while it has MOST_AHEAD_SECONDS queued ahead of it; one with less
  // than START_SECONDS ahead gets as many as bring it there.
  if (started && stream->GetSecondsAhead() >= MOST_AHEAD_SECONDS)
    return;
  for (int reads = 0; reads < MAX_READS; reads++)
  {
    if (!started && bufferedSeconds >= START_SECONDS)
      return;
    if (!QueueNextPacket(stream) || (started && stream->GetSecondsAhead() >= START_SECONDS))
      return;
  }
}

bool SNDSTREAMINSTANCE::QueueNextPacket(SNDSTREAMELEMENT* stream)
{
  SNDFILE* file = stream->GetFile();
  MEDIAFRAMEREADER* reader = file->GetReader();
  MEDIACODEC* codec = file->GetCodec();
  if (over || !reader || !codec)
    return false;
  MEDIAPACKET packet;
  if (!reader->ReadPacket(&packet))
  {
    if (!reader->IsEnd())
      return true;
    // The decoder gives up the samples it holds back before the file is
    // read again or the stream ends.
    if (!drained && stream->GetChannels() && stream->GetRate())
    {
      uint32_t bytes = Queue(stream, codec, nullptr);
      bufferedSeconds += (float)((double)bytes / BYTES_PER_SAMPLE / stream->GetChannels() / stream->GetRate());
    }
    drained = true;
    return Loop(stream);
  }
  // Packets of other streams the reader hands over are not sound.
  if (packet.kind != MEDIAPACKET::KIND_AUDIO)
    return true;
  bufferedSeconds += (float)packet.time;
  Queue(stream, codec, &packet);
  return true;
}

uint32_t SNDSTREAMINSTANCE::Queue(SNDSTREAMELEMENT* stream, MEDIACODEC* codec, MEDIAPACKET* packet)
{
  KBUFFER decoded;
  // A packet that does not decode queues nothing.
  if (!codec->DecodePacket(&decoded, packet) || decoded.GetSize() == 0)
    return 0;
  stream->QueueData(decoded.GetSize(), decoded.Get());
  queuedSinceOpen = true;
  return decoded.GetSize();
}

bool SNDSTREAMINSTANCE::Loop(SNDSTREAMELEMENT* stream)
{
  // A file that gave no sound would be opened again at every step.
  if (!stream->IsLoop() || !queuedSinceOpen)
    return false;
  stream->MarkPassEnd();
  queuedSinceOpen = false;
  drained = false;
  SNDFILE* file = stream->GetFile();
  // A file that no longer opens says so itself.
  over = !file->Reopen();
  if (over)
    return false;
  // Replaced by a file of another format: its samples would play at
  // another pitch.
  if (file->GetRate() != (int32_t)stream->GetRate() || file->GetChannels() != stream->GetChannels())
  {
    KLOGSINK::Log("SNDSTREAMINSTANCE::Loop", 4, "%ls: the file is now %d Hz in %d channels, not %u Hz in %d: the "
                  "stream ends", stream->GetName()->Get() ? stream->GetName()->Get() : u"", (int)file->GetRate(),
                  (int)file->GetChannels(), stream->GetRate(), (int)stream->GetChannels());
    over = true;
  }
  return !over;
}
