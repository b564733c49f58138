#include "media/openal/sndopenalsource.h"

#include <AL/al.h>

#include <vector>

#include "foundation/klogsink.h"
#include "media/openal/sndopenal.h"
#include "media/openal/sndopenalbuffer.h"
#include "platform/sndelement.h"
#include "platform/sndinstance.h"

SNDOPENALSOURCE::SNDOPENALSOURCE(SNDOPENAL* owner) : manager(owner)
{
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR)
  {
    source = 0;
    return;
  }
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  valid = true;
}

SNDOPENALSOURCE::~SNDOPENALSOURCE()
{
  if (valid)
    alDeleteSources(1, &source);
}

int SNDOPENALSOURCE::QueryState()
{
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

void SNDOPENALSOURCE::Stop()
{
  held = false;
  Halt();
  // A stopped stream is over; the manager's next Update takes the voice.
  if (streamMark && instance)
    instance->SetEnded(false);
}

void SNDOPENALSOURCE::Halt()
{
  alSourceStop(source);
  active = false;
}

void SNDOPENALSOURCE::Pause()
{
  held = true;
  alSourcePause(source); // a source that does not play stays as it is
  active = true;
}

void SNDOPENALSOURCE::Play()
{
  held = false;
  if (IsPaused())
    alSourcePlay(source);
}

void SNDOPENALSOURCE::SetLoop(bool loop)
{
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool SNDOPENALSOURCE::IsPlaying()
{
  if (streamMark && held)
    return true;
  if (!active)
    return false;
  int state = QueryState();
  bool playing = state == AL_PLAYING || state == AL_PAUSED;
  // A stream's voice also stops when its queue runs dry: only its handle
  // tells that gap from the end.
  if (streamMark)
    return playing;
  active = playing;
  if (!playing && instance)
    instance->SetEnded(IsPaused());
  return playing;
}

bool SNDOPENALSOURCE::IsStopped()
{
  int state = QueryState();
  return state == AL_STOPPED || state == AL_INITIAL;
}

bool SNDOPENALSOURCE::IsPaused()
{
  return QueryState() == AL_PAUSED;
}

void SNDOPENALSOURCE::SetVolume(float volume)
{
  SetGain(volume * manager->GetVolume());
}

float SNDOPENALSOURCE::GetVolume()
{
  ALfloat gain = 0.0f;
  alGetSourcef(source, AL_GAIN, &gain);
  float master = manager->GetVolume();
  return master != 0.0f ? gain / master : 0.0f;
}

void SNDOPENALSOURCE::SetGain(float gain)
{
  alSourcef(source, AL_GAIN, gain);
}

void SNDOPENALSOURCE::SetPitch(float pitch)
{
  alSourcef(source, AL_PITCH, pitch);
}

float SNDOPENALSOURCE::GetPitch()
{
  ALfloat pitch = 0.0f;
  alGetSourcef(source, AL_PITCH, &pitch);
  return pitch;
}

void SNDOPENALSOURCE::SetSecondOffset(float seconds)
{
  if (element && seconds <= element->GetDuration())
    alSourcef(source, AL_SEC_OFFSET, seconds);
}

void SNDOPENALSOURCE::SetSampleOffset(int32_t samples)
{
  if (!element)
    return;
  // OpenAL takes offsets below the length: a seek past the end goes to the
  // last sample.
  int32_t last = element->GetSamples() > 0 ? element->GetSamples() - 1 : 0;
  if (samples > last)
    samples = last;
  alGetError(); // an earlier call's error is not this one's
  alSourcei(source, AL_SAMPLE_OFFSET, samples);
  ALenum error = alGetError();
  if (error != AL_NO_ERROR)
    KLOGSINK::Log("SNDOPENALSOURCE::SetSampleOffset", 4, "offset %d refused (OpenAL error 0x%x)", (int)samples,
                  (unsigned)error);
}

void SNDOPENALSOURCE::PlayBuffer(SNDOPENALBUFFER* buffer)
{
  if (IsPlaying())
    return;
  alSourcei(source, AL_BUFFER, (ALint)buffer->GetName());
  alSourcePlay(source);
  active = true;
}

bool SNDOPENALSOURCE::PlayIfIdle()
{
  if (held)
    return false;
  if (!IsPlaying())
  {
    alSourcePlay(source);
    active = true;
  }
  return true;
}

bool SNDOPENALSOURCE::QueueBuffer(SNDOPENALBUFFER* buffer)
{
  if (!buffer)
    return false;
  // Counted, not read from the error state, which other threads share.
  ALint before = 0, after = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &before);
  ALuint name = buffer->GetName();
  alSourceQueueBuffers(source, 1, &name);
  alGetSourcei(source, AL_BUFFERS_QUEUED, &after);
  return after > before;
}

void SNDOPENALSOURCE::ClearQueue()
{
  // A looping source keeps its queue: OpenAL refuses to release it.
  alSourcei(source, AL_LOOPING, AL_FALSE);
  Halt(); // a stream that ran dry goes on
  // Every queued buffer leaves, played or not (an unqueue takes only the
  // played ones, and none of a voice that never started).
  alSourcei(source, AL_BUFFER, 0);
}

int32_t SNDOPENALSOURCE::UnqueuePlayed()
{
  // A stopped source counts its whole queue as played, one not started
  // again yet too.
  int state = QueryState();
  if (state != AL_PLAYING && state != AL_PAUSED)
    return 0;
  ALint played = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &played);
  if (played <= 0)
    return 0;
  std::vector<ALuint> names((size_t)played);
  alSourceUnqueueBuffers(source, played, names.data());
  return played;
}

int32_t SNDOPENALSOURCE::GetSampleOffset()
{
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

int32_t SNDOPENALSOURCE::TakeQueue()
{
  // Paused first, so that the frame read is the one it stops at.
  if (QueryState() == AL_PLAYING)
    alSourcePause(source);
  int32_t frame = GetSampleOffset();
  ClearQueue();
  return frame;
}

void SNDOPENALSOURCE::SetStartFrame(int32_t frame)
{
  alSourcei(source, AL_SAMPLE_OFFSET, frame);
}

bool SNDOPENALSOURCE::HasRunDry()
{
  return active && QueryState() == AL_STOPPED;
}
