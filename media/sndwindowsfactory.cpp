/*
 * Passes sound calls on to a single back end, which the constructor creates only when sound is
 * switched on. Without one, loads, lookups, plays and pauses give null, deletions give false and
 * the volume reads 0. Resamplers and sound files are made without the back end, so they can be had
 * with sound switched off too.
 */
#include "media/sndwindowsfactory.h"

#include "media/ffmpeg/sndfileffmpeg.h"
#include "media/ffmpeg/sndwindowsresampler.h"
#include "media/openal/sndopenal.h"
#include "platform/grpsettings.h"

SNDFACTORY* SNDWINDOWSFACTORY::Make()
{
  return new SNDWINDOWSFACTORY();
}

SNDWINDOWSFACTORY::SNDWINDOWSFACTORY()
{
  if (!GRPAPPLICATION_SOUNDENABLED)
    return;
  // The back end stays even when it does not start; the factory is then
  // inactive and every play gives null.
  backEnd = new SNDOPENAL(this);
  // Not reached with sound switched off, so active then keeps the value it had from the base.
  active = backEnd->Init();
}

SNDWINDOWSFACTORY::~SNDWINDOWSFACTORY()
{
  // Deleting null does nothing, so a factory without a back end needs no test here.
  delete backEnd;
  backEnd = nullptr;
}

SNDELEMENT* SNDWINDOWSFACTORY::LoadSound(const char16_t* name, bool stream)
{
  return backEnd ? backEnd->LoadSound(name, stream) : nullptr;
}

SNDELEMENT* SNDWINDOWSFACTORY::LoadSoundByName(const GRPSTRING& name, bool stream)
{
  return backEnd ? backEnd->LoadSound(name, stream) : nullptr;
}

SNDELEMENT* SNDWINDOWSFACTORY::FindSound(const char16_t* name, bool stream)
{
  return backEnd ? backEnd->FindSound(name, stream) : nullptr;
}

SNDELEMENT* SNDWINDOWSFACTORY::FindSoundByName(const GRPSTRING& name, bool stream)
{
  return backEnd ? backEnd->FindSound(name, stream) : nullptr;
}

bool SNDWINDOWSFACTORY::DeleteSound(SNDELEMENT* element)
{
  // The short circuit gives false without a back end, and the element is then left alone.
  return backEnd && backEnd->DeleteSound(element);
}

SNDELEMENT* SNDWINDOWSFACTORY::CreateStreamElement()
{
  return backEnd ? backEnd->CreateStreamElement() : nullptr;
}

SNDINSTANCE* SNDWINDOWSFACTORY::PlaySound(SNDELEMENT* element)
{
  return backEnd ? backEnd->PlaySound(element) : nullptr;
}

void SNDWINDOWSFACTORY::StopSound(SNDELEMENT* element)
{
  if (backEnd)
    backEnd->StopSound(element);
}

SNDINSTANCE* SNDWINDOWSFACTORY::PauseSound(SNDELEMENT* element)
{
  return backEnd ? backEnd->PauseSound(element) : nullptr;
}

bool SNDWINDOWSFACTORY::IsAnyPlaying()
{
  return backEnd && backEnd->IsAnyPlaying();
}

void SNDWINDOWSFACTORY::StopAll()
{
  if (backEnd)
    backEnd->StopAll();
}

void SNDWINDOWSFACTORY::SetVolume(float volume)
{
  if (backEnd)
    backEnd->SetVolume(volume);
}

float SNDWINDOWSFACTORY::GetVolume()
{
  return backEnd ? backEnd->GetVolume() : 0.0f;
}

SNDRESAMPLER* SNDWINDOWSFACTORY::CreateResampler()
{
  // The factory keeps no pointer to the new object, so releasing it falls to whoever receives it.
  return new SNDWINDOWSRESAMPLER();
}

SNDFILE* SNDWINDOWSFACTORY::CreateSoundFile()
{
  return new SNDFILEFFMPEG();
}

void SNDWINDOWSFACTORY::UpdatePlatform()
{
  if (backEnd)
    backEnd->Update();
}
