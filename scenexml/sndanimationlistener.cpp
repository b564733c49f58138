/*
 * Starts and stops sounds as an animation stack passes through an event's frames. Trigger acts on
 * a counted entry and Leave on the way out, and both put the choice to the observers through Play
 * and Stop. The sounds come from the sound factory and are kept by key, with current choosing the
 * one to play, so Resolve or AddSample must have filled the map before Play can start one.
 */
#include "scenexml/sndanimationlistener.h"

#include "platform/moprafactory.h"
#include "platform/sndelement.h"
#include "platform/sndfactory.h"

namespace
{
const int EVENT_PLAY = 33;
const int EVENT_STOP = 34;

SNDFACTORY* SoundManager()
{
  MOPRA::FACTORY* factory = MOPRA::FACTORY::GetInstance();
  return factory ? factory->GetSoundFactory() : nullptr;
}

// A loaded sound of that name, else a new load (not streamed).
SNDELEMENT* FindOrLoad(const GRPSTRING& name)
{
  SNDFACTORY* manager = SoundManager();
  if (!manager || name.IsEmpty())
    return nullptr;
  SNDELEMENT* sound = manager->FindSound(name.Get(), false);
  return sound ? sound : manager->LoadSound(name.Get(), false);
}
} // namespace

void SNDANIMATIONLISTENER::Trigger(int64_t t)
{
  // The base counts the entries and marks the interval entered on a hit,
  // which Leave needs.
  EVENT::Trigger(t);
  if (!IsEntered())
    return;
  Notify(GRPANIMATION::EVENT_NOTIFY_START);
  if (action == SNDLISTENER_PLAY || action == SNDLISTENER_PLAYLIST)
    Play();
  else if (action == SNDLISTENER_STOP)
    Stop();
}

void SNDANIMATIONLISTENER::Leave(int64_t t)
{
  // Taken before the base call, so that nothing EVENT::Leave changes can alter the decision below.
  bool inside = IsEntered() && !IsDisabled();
  EVENT::Leave(t);
  if (inside && action == SNDLISTENER_STOPATEND)
    Stop();
}

void SNDANIMATIONLISTENER::DisabledChanged(bool disabled)
{
  (void)disabled;
  ClearDisabled();
}

bool SNDANIMATIONLISTENER::Resolve()
{
  // A playlist gets its sounds through AddSample, so there is nothing to look up and current keeps
  // its value.
  if (action == SNDLISTENER_PLAYLIST)
    return true;
  SNDELEMENT* sound = FindOrLoad(sample);
  if (!sound)
    return false;
  sounds.Add(0, sound);
  current = 0;
  sound->SetLoop(loop);
  sound->SetVolume(volume);
  return true;
}

bool SNDANIMATIONLISTENER::AddSample(uint32_t key, const GRPSTRING& name)
{
  SNDELEMENT* sound = FindOrLoad(name);
  return sound && sounds.Add(key, sound);
}

SNDELEMENT* SNDANIMATIONLISTENER::CurrentSound() const
{
  // A negative current, the initial state, means that no sound is chosen.
  return current < 0 ? nullptr : sounds.Get((uint32_t)current, nullptr);
}

void SNDANIMATIONLISTENER::Play()
{
  // Observers are asked before local is tested, so a listener that is not local still announces
  // its play.
  if (!Notify(EVENT_PLAY) || !local)
    return;
  SNDELEMENT* sound = CurrentSound();
  SNDFACTORY* manager = SoundManager();
  if (!sound || !manager)
    return;
  sound->SetVolume(volume);
  manager->PlaySound(sound);
}

void SNDANIMATIONLISTENER::Stop()
{
  if (!Notify(EVENT_STOP))
    return;
  SNDFACTORY* manager = SoundManager();
  if (manager)
    manager->StopSound(CurrentSound());
}

GRPSTRING SNDANIMATIONLISTENER::GetSampleName()
{
  GRPSTRING name;
  if (action != SNDLISTENER_PLAYLIST)
    name.Set(sample);
  else if (SNDELEMENT* sound = CurrentSound())
    name.Set(sound->GetName());
  return name;
}
