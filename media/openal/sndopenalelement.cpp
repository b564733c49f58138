/*
 * Plays one decoded sound on several voices through a single shared buffer. SetFile fills that
 * buffer, SetSource picks the current voice, and PlayOnSource then starts the buffer there, so the
 * calls belong in that order. Loop, volume and pitch go to the base class first, then to a voice
 * still holding this element.
 */
#include "media/openal/sndopenalelement.h"

#include "foundation/kbuffer.h"
#include "media/openal/sndopenalbuffer.h"
#include "media/openal/sndopenalsource.h"
#include "media/sndfile.h"

SNDOPENALELEMENT::SNDOPENALELEMENT() : buffer(new SNDOPENALBUFFER())
{
  buffer->Generate();
}

SNDOPENALELEMENT::~SNDOPENALELEMENT()
{
  delete buffer;
  delete file;
}

void SNDOPENALELEMENT::SetLoop(bool value)
{
  SNDELEMENT::SetLoop(value);
  if (SNDOPENALSOURCE* voice = FindSource())
    voice->SetLoop(value);
}

void SNDOPENALELEMENT::SetVolume(float value)
{
  SNDELEMENT::SetVolume(value);
  if (SNDOPENALSOURCE* voice = FindSource())
    voice->SetVolume(value);
}

void SNDOPENALELEMENT::SetPitch(float value)
{
  SNDELEMENT::SetPitch(value);
  if (SNDOPENALSOURCE* voice = FindSource())
    voice->SetPitch(value);
}

void SNDOPENALELEMENT::SetFile(SNDFILE* value)
{
  file = value;
  if (!file)
    return;
  KBUFFER* bytes = file->GetSamples();
  // Without decoded samples nothing is uploaded, yet the name is still taken.
  if (bytes)
    buffer->Upload(file->GetChannels(), bytes->Get(), bytes->GetSize(), file->GetRate());
  name = file->GetName();
}

void SNDOPENALELEMENT::SetSource(SNDOPENALSOURCE* voice)
{
  if (!voice)
  {
    sources.Delete(current);
    return;
  }
  sources.Add(voice);
  current = voice;
}

SNDOPENALSOURCE* SNDOPENALELEMENT::FindSource()
{
  // A listed voice may hold another element by now, so the voice's own answer decides.
  for (uint32_t i = 0; i < sources.size; i++)
    if (sources[i]->GetElement() == this)
      return sources[i];
  return nullptr;
}

void SNDOPENALELEMENT::PlayOnSource()
{
  // PlayBuffer does nothing on a voice that already plays or is paused.
  if (current)
    current->PlayBuffer(buffer);
}

void SNDOPENALELEMENT::AddSource(SNDOPENALSOURCE* voice)
{
  sources.Add(voice);
}

void SNDOPENALELEMENT::RemoveSource(SNDOPENALSOURCE* voice)
{
  sources.Delete(voice);
}
