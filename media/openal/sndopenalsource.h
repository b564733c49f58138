#ifndef MOPRA_MEDIA_OPENAL_SNDOPENALSOURCE_H
#define MOPRA_MEDIA_OPENAL_SNDOPENALSOURCE_H

#include <atomic>
#include <cstdint>

#include "platform/sndsource.h"

class SNDOPENAL;
class SNDOPENALBUFFER;

// A voice on one OpenAL source of the manager's pool. While it is not
// active, IsPlaying answers false without asking OpenAL.
class SNDOPENALSOURCE : public SNDSOURCE
{
public:
  explicit SNDOPENALSOURCE(SNDOPENAL* manager);
  ~SNDOPENALSOURCE() override;

  // Also ends the handle of a stream.
  void Stop() override;
  // A paused voice counts as playing. A stream's voice is held until Play
  // or Stop, whether it sounded or not (before its start, or with its queue
  // run dry): it does not start meanwhile.
  void Pause() override;
  // Lets go of the hold and resumes a paused source; nothing else (OpenAL
  // would start a playing one again from its queue's head).
  void Play() override;
  void SetLoop(bool loop) override;
  // Also notices the end of a sound that is no stream and tells the play
  // handle (a stream's handle learns its end from the stream's Update). A
  // held stream's voice plays.
  bool IsPlaying() override;
  bool IsStopped() override;
  bool IsPaused() override;
  // The gain is the volume times the manager's master volume.
  void SetVolume(float volume) override;
  float GetVolume() override;
  void SetPitch(float pitch) override;
  float GetPitch() override;
  // Ignored beyond the element's duration.
  void SetSecondOffset(float seconds) override;
  // Clamped to the element's length.
  void SetSampleOffset(int32_t samples) override;

  void PlayBuffer(SNDOPENALBUFFER* buffer);
  // Starts the source unless it plays; false, starting nothing, while it is
  // held by a pause.
  bool PlayIfIdle();
  // False when OpenAL refuses the buffer (a voice that holds a buffer of a
  // loaded sound takes no queue).
  bool QueueBuffer(SNDOPENALBUFFER* buffer);
  // Stops the voice and takes every buffer off it: its queue, or the
  // buffer of the loaded sound it played.
  void ClearQueue();
  // Takes the buffers that have played off the head of the queue of a
  // playing or paused voice; how many.
  int32_t UnqueuePlayed();
  // The sample frame the voice plays, counted from its queue's head.
  int32_t GetSampleOffset();
  // Stops the voice (a paused one stays held) and takes its whole queue off
  // it; the frame it played, counted from the queue's head.
  int32_t TakeQueue();
  // Where a stopped voice starts at its next play, counted from its queue's
  // head.
  void SetStartFrame(int32_t frame);
  // Started and stopped by itself: its whole queue has played. (Stop, and
  // an IsPlaying that notices the end of a sound that is no stream, clear
  // the started flag.)
  bool HasRunDry();
  // The raw OpenAL gain.
  void SetGain(float gain);
  void SetStreamMark(bool mark) { streamMark = mark; }
  bool IsStreamMark() const { return streamMark; }
  bool IsValid() const { return valid; }
  uint32_t GetName() const { return source; }

private:
  uint32_t source = 0;
  SNDOPENAL* manager;
  // Both asked by the manager's stream thread while the stream's feeder
  // starts or pauses the voice.
  std::atomic<bool> active{false};
  std::atomic<bool> held{false}; // paused, until Play or Stop
  bool streamMark = false;
  bool valid = false;

  int QueryState();
  // Stops the source and clears active; the handle is not told.
  void Halt();
};

#endif
