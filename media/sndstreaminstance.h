#ifndef MOPRA_MEDIA_SNDSTREAMINSTANCE_H
#define MOPRA_MEDIA_SNDSTREAMINSTANCE_H

#include <cstdint>

#include "platform/sndinstance.h"

class MEDIACODEC;
class SNDSTREAMELEMENT;
struct MEDIAPACKET;

// The play handle of a stream. Each Update reads, decodes and queues
// packets of the element's file: before the start, as many as make 2
// seconds. The voice starts at the next Update once 2 seconds are queued,
// or once the file has no more to give, and again so after its queue ran
// out before the file's end; a paused voice waits for its resume. A started
// voice gets as many packets as keep 2 seconds queued ahead of it, and one
// more a step while less than 4 are. At the file's end the decoder gives up
// what it holds back; a looped stream then reads its file again from the
// start. Its looping switched off, it ends with the pass its voice plays,
// what was read of the next dropped. A stream fed by its caller (no file) is only followed: once the
// caller said its sound is complete, its play ends when its voice, started,
// has stopped by itself; before, a voice that ran dry waits for the caller
// to start it again. Queued and not started yet, it is pending, whoever
// steps it meanwhile.
class SNDSTREAMINSTANCE : public SNDINSTANCE
{
public:
  static constexpr float START_SECONDS = 2.0f;
  static constexpr float MOST_AHEAD_SECONDS = 2.0f * START_SECONDS;
  // Packets read in one step at most.
  static const int MAX_READS = 512;

  SNDSTREAMINSTANCE(SNDFACTORY* factory, SNDSOURCE* source, SNDELEMENT* element)
    : SNDINSTANCE(factory, source, element)
  {
  }

  // Always true. Does nothing once the handle was stopped or has ended.
  bool Update();

  float GetBufferedSeconds() const { return bufferedSeconds; }
  bool IsStarted() const { return started; }

private:
  float bufferedSeconds = 0.0f;
  bool started = false;
  bool queuedSinceOpen = false; // sound came from the file since it opened
  bool drained = false;         // the decoder gave up its last samples
  bool over = false; // the file gives no more (gone, of another format, or the last pass is queued)

  // Ends the play once the voice, started, has stopped by itself.
  void FollowVoice(SNDSTREAMELEMENT* stream);
  void QueuePackets(SNDSTREAMELEMENT* stream);
  // False once the file has no more packets to give.
  bool QueueNextPacket(SNDSTREAMELEMENT* stream);
  // Decodes the packet (null: drains the decoder) and queues the samples;
  // their bytes.
  uint32_t Queue(SNDSTREAMELEMENT* stream, MEDIACODEC* codec, MEDIAPACKET* packet);
  // Opens a looped stream's file again; false for one that does not loop
  // or gave no sound since it opened, and (with one line) for one that no
  // longer opens or was replaced by one of another rate or channel count:
  // the stream then ends.
  bool Loop(SNDSTREAMELEMENT* stream);
};

#endif
