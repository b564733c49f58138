#ifndef MOPRA_MEDIA_SNDSTREAMINSTANCE_H
#define MOPRA_MEDIA_SNDSTREAMINSTANCE_H

#include "platform/sndinstance.h"

class SNDSTREAMELEMENT;

// The play handle of a stream. Each Update reads, decodes and queues a
// packet of the element's file; the voice starts once 2 seconds are queued,
// or once the file has no more to give, and again so after its queue ran
// out before the file's end. A started voice gets as many packets as keep 2
// seconds queued ahead of it, and one more a step while less than 4 are. A
// looped stream reads its file again from the start at its end.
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

  // Always true.
  bool Update();

  float GetBufferedSeconds() const { return bufferedSeconds; }
  bool IsStarted() const { return started; }

private:
  float bufferedSeconds = 0.0f;
  bool started = false;
  bool queuedSinceOpen = false; // sound came from the file since it opened

  void QueuePackets(SNDSTREAMELEMENT* stream);
  // False once the file has no more packets to give.
  bool QueueNextPacket(SNDSTREAMELEMENT* stream);
  // Opens a looped stream's file again; false for one that does not loop
  // or gave no sound since it opened.
  bool Loop(SNDSTREAMELEMENT* stream);
};

#endif
