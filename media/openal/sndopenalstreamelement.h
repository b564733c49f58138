#ifndef MOPRA_MEDIA_OPENAL_SNDOPENALSTREAMELEMENT_H
#define MOPRA_MEDIA_OPENAL_SNDOPENALSTREAMELEMENT_H

#include <vector>

#include "foundation/kvector.h"
#include "media/sndstreamelement.h"

class SNDOPENALBUFFER;
class SNDOPENALSOURCE;

// A stream on one voice: every decoded piece becomes an OpenAL buffer queued
// on the voice. The buffers that have played leave the queue when the next
// piece comes; the rest stay until StreamStop. Owns its file and its
// buffers.
class SNDOPENALSTREAMELEMENT : public SNDSTREAMELEMENT
{
public:
  SNDOPENALSTREAMELEMENT() = default;
  ~SNDOPENALSTREAMELEMENT() override;

  // Keeps the file (opened for streaming), takes its name and its format.
  void SetFile(SNDFILE* value) override;
  bool Play() override;
  // The voice sounds now: false in a gap where the queue ran dry too.
  bool IsPlaying() override;
  // Nothing without a voice, bytes or a format; else the played buffers
  // released, one more buffer queued and the duration grown by its length.
  // A buffer the voice refuses is dropped, said in one line the first time.
  void QueueData(uint32_t size, const uint8_t* data) override;
  // The voice ran out of queued sound: its played buffers are released and
  // the next Play starts at the first buffer queued after them.
  bool RanDry() override;
  bool HasRunDry() override;
  float GetSecondsAhead() override;
  void MarkPassEnd() override;
  bool EndAtPassEnd() override;
  SNDINSTANCE* GetLiveHandle() override;
  // Stops the voice, takes every buffer off its queue and releases them.
  void StreamStop();

  void SetVoice(SNDOPENALSOURCE* value)
  {
    voice = value;
    refused = false;
  }
  SNDOPENALSOURCE* GetVoice() { return voice; }
  uint32_t GetQueuedCount() const { return queued.size; }

private:
  SNDOPENALSOURCE* voice = nullptr;   // not owned
  KVECTOR<SNDOPENALBUFFER*> queued;   // owned, in queue order
  uint64_t queuedFrames = 0;          // of the queued buffers together
  uint64_t releasedFrames = 0;        // of the buffers released since the element was made
  std::vector<uint64_t> passEnds;     // frames queued in all at each queued end of a pass
  bool refused = false;               // a buffer was refused on this voice

  void ReleasePlayed();
  // The frames played since the element was made.
  uint64_t PlayedFrames();
};

#endif
