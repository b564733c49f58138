/*
 * Holds one OpenAL buffer name, generated at most once until deleted, and fills it with samples.
 */
#include "media/openal/sndopenalbuffer.h"

#include <AL/al.h>

void SNDOPENALBUFFER::Generate()
{
  if (!name)
    alGenBuffers(1, &name);
}

void SNDOPENALBUFFER::Delete()
{
  if (name)
    alDeleteBuffers(1, &name);
  name = 0;
}

void SNDOPENALBUFFER::Upload(int channels, const void* data, uint32_t size, int32_t rate)
{
  ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(name, format, data, (ALsizei)size, (ALsizei)rate);
  // 400 bytes count as 100 stereo frames or 200 mono ones.
  frames = size / (channels == 2 ? 4 : 2);
}
