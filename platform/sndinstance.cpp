/*
 * Passes calls on to the voice while the playing flag is set; after SetEnded they no longer reach
 * it and the getters give 0.
 */
#include "platform/sndinstance.h"

#include "platform/sndsource.h"

bool SNDINSTANCE::Stop()
{
  if (playing && source)
    source->Stop();
  // True even when no voice was reached.
  return true;
}

bool SNDINSTANCE::Play()
{
  if (playing && !paused && source)
    source->Play();
  return true;
}

void SNDINSTANCE::SetVolume(float volume)
{
  if (playing && source)
    source->SetVolume(volume);
}

void SNDINSTANCE::SetPitch(float pitch)
{
  if (playing && source)
    source->SetPitch(pitch);
}

float SNDINSTANCE::GetVolume()
{
  return playing && source ? source->GetVolume() : 0.0f;
}

float SNDINSTANCE::GetPitch()
{
  return playing && source ? source->GetPitch() : 0.0f;
}
