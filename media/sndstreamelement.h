#ifndef MOPRA_MEDIA_SNDSTREAMELEMENT_H
#define MOPRA_MEDIA_SNDSTREAMELEMENT_H

#include <atomic>
#include <cstdint>

#include "platform/sndelement.h"

class SNDINSTANCE;

// A sound played as a stream: its file stays open and decoded pieces are
// handed to QueueData as they come. The format fields say how to read the
// bytes: signed 16-bit samples, mono or stereo, at the rate.
class SNDSTREAMELEMENT : public SNDELEMENT
{
public:
  SNDSTREAMELEMENT() { stream = true; }
  // Forgets the file without deleting it (the back end's element owns it)
  // and clears its holder's pointer.
  ~SNDSTREAMELEMENT() override;

  void SetFile(SNDFILE* value) override { file = value; }
  SNDFILE* GetFile() override { return file; }
  // Starts the voice unless it already plays; false, starting nothing,
  // while a pause holds it.
  virtual bool Play() { return true; }
  virtual void QueueData(uint32_t size, const uint8_t* data) = 0;
  // True while a started voice still has queued sound to play.
  virtual bool IsPlaying() { return false; }
  // True once when a started voice has stopped by itself, every queued
  // piece played; what was played is then dropped, so that the next Play
  // goes on with what is queued after it.
  virtual bool RanDry() { return false; }
  // A started voice has stopped by itself, every queued piece played; asks
  // only (RanDry drops what was played). A voice not started yet has not.
  virtual bool HasRunDry() { return false; }
  // Seconds of queued sound the voice has still to play.
  virtual float GetSecondsAhead() { return 0.0f; }
  // The sound queued so far ends a pass of a looped stream.
  virtual void MarkPassEnd() {}
  // When the end of the pass the voice plays is queued: drops what is
  // queued after it and leaves the voice stopped where it was, to be started
  // again; true then.
  virtual bool EndAtPassEnd() { return false; }
  // The play handle of the stream's voice while its play lasts; null once
  // the voice was stopped or given back (the voice deletes its handle then).
  virtual SNDINSTANCE* GetLiveHandle() { return nullptr; }

  // For a stream fed by hand (the sound of a video): the decoder says the
  // format before it queues anything.
  void SetFormat(uint16_t channelCount, uint32_t sampleRate)
  {
    channels = channelCount;
    rate = sampleRate;
  }
  // For a stream fed by hand: nothing more will be queued. Until then a
  // voice that ran dry waits for more; the caller and the stream thread
  // both ask.
  void SetComplete() { complete = true; }
  bool IsComplete() const { return complete; }
  uint16_t GetChannels() const { return channels; }
  uint32_t GetRate() const { return rate; }
  // A pointer to this element, held outside its manager, that the element
  // clears when it goes (with its manager); one at a time, null for none.
  void SetHolder(SNDSTREAMELEMENT** value) { holder = value; }

protected:
  uint16_t channels = 0;
  uint32_t rate = 0; // samples per second, above 65,535 too
  SNDSTREAMELEMENT** holder = nullptr;
  std::atomic<bool> complete{false};
};

#endif
