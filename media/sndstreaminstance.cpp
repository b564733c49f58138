#include "media/sndstreaminstance.h"

#include "foundation/kbuffer.h"
#include "media/mediacodec.h"
#include "media/mediaframereader.h"
#include "media/sndfile.h"
#include "media/sndstreamelement.h"
#include "platform/sndsource.h"

bool SNDSTREAMINSTANCE::Update()
{
  SNDSTREAMELEMENT* stream = dynamic_cast<SNDSTREAMELEMENT*>(element);
  if (!stream)
    return true;
  SNDFILE* file = stream->GetFile();
  if (!file)
  {
    if (stream->GetDuration() > 0.0f && source)
      playing = source->IsPlaying();
    return true;
  }
  MEDIAFRAMEREADER* reader = file->GetReader();
  bool ended = reader && reader->IsEnd();
  // A queue that ran out before the end (a paused caller, a decoder slower
  // than the sound) starts again as at first, once enough is queued anew.
  if (started && !ended && stream->RanDry())
  {
    started = false;
    bufferedSeconds = 0.0f;
  }
  // A file with less than the start's worth starts once it has no more.
  if (!started && (bufferedSeconds >= START_SECONDS || (ended && stream->GetDuration() > 0.0f)))
  {
    stream->Play();
    playing = true;
    started = true;
  }
  if (ended && source)
    playing = source->IsPlaying();
  QueuePackets(stream);
  return true;
}

void SNDSTREAMINSTANCE::QueuePackets(SNDSTREAMELEMENT* stream)
{
  // One packet a step, none while a playing voice has MOST_AHEAD_SECONDS
  // queued ahead of it; one with less than START_SECONDS ahead gets as many
  // as bring it there, so that packets shorter than a frame keep up.
  if (started && stream->GetSecondsAhead() >= MOST_AHEAD_SECONDS)
    return;
  for (int reads = 0; reads < MAX_READS; reads++)
  {
    if (!QueueNextPacket(stream) || !started || stream->GetSecondsAhead() >= START_SECONDS)
      return;
  }
}

bool SNDSTREAMINSTANCE::QueueNextPacket(SNDSTREAMELEMENT* stream)
{
  SNDFILE* file = stream->GetFile();
  MEDIAFRAMEREADER* reader = file->GetReader();
  MEDIACODEC* codec = file->GetCodec();
  if (!reader || !codec)
    return false;
  MEDIAPACKET packet;
  if (!reader->ReadPacket(&packet))
    return !reader->IsEnd() || Loop(stream);
  // Packets of other streams the reader hands over are not sound.
  if (packet.kind != MEDIAPACKET::KIND_AUDIO)
    return true;
  KBUFFER decoded;
  bufferedSeconds += (float)packet.time;
  // A packet that does not decode queues nothing.
  if (codec->DecodePacket(&decoded, &packet) && decoded.GetSize() > 0)
  {
    stream->QueueData(decoded.GetSize(), decoded.Get());
    queuedSinceOpen = true;
  }
  return true;
}

bool SNDSTREAMINSTANCE::Loop(SNDSTREAMELEMENT* stream)
{
  // A file that gave no sound would be opened again at every step.
  if (!stream->IsLoop() || !queuedSinceOpen)
    return false;
  queuedSinceOpen = false;
  return stream->GetFile()->Reopen();
}
