#ifndef MOPRA_MEDIA_SNDSTREAMINSTANCE_H
#define MOPRA_MEDIA_SNDSTREAMINSTANCE_H

#include "platform/sndinstance.h"

// The play handle of a stream. Each Update reads, decodes and queues one
// packet of the element's file; the voice starts once 2 seconds are queued,
// or once the file has no more to give, and again so after its queue ran
// out before the file's end.
class SNDSTREAMINSTANCE : public SNDINSTANCE
{
public:
  static constexpr float START_SECONDS = 2.0f;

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

  void QueueNextPacket();
};

#endif
