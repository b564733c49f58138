#ifndef MOPRA_SCENEXML_SNDANIMATIONLISTENER_H
#define MOPRA_SCENEXML_SNDANIMATIONLISTENER_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "geometry/grpanimationevent.h"

class SNDELEMENT;

const int SNDANIMATIONLISTENER_SUBJECT_TYPE = 49;

// Listener actions.
enum
{
  SNDLISTENER_PLAY = 1,
  SNDLISTENER_STOPATEND = 2,
  SNDLISTENER_STOP = 3,
  SNDLISTENER_PLAYLIST = 8
};

// An animation event that plays or stops a sound when its stack passes the
// event's frames: every hit-count-th entry acts (play, stop or play from a
// playlist), leaving the interval stops for action 2. Observers may refuse a
// play (33) or a stop (34). The sounds belong to the sound manager.
class SNDANIMATIONLISTENER : public GRPANIMATION::EVENT
{
public:
  SNDANIMATIONLISTENER() { SetSubjectType(SNDANIMATIONLISTENER_SUBJECT_TYPE); }

  int GetSubjectType() const override { return SNDANIMATIONLISTENER_SUBJECT_TYPE; }
  // Counts the entry (the base's hit count); on a hit, 10 and the action.
  void Trigger(int64_t t) override;
  // Leaving the interval: action 2 stops.
  void Leave(int64_t t) override;
  // Any enabling or disabling leaves the listener enabled.
  void DisabledChanged(bool disabled) override;

  // A single sound: found or loaded under sample, key 0; false without one.
  bool Resolve();
  // A playlist sound under key; false when it cannot be found or loaded.
  bool AddSample(uint32_t key, const GRPSTRING& name);
  void Play();
  void Stop();

  void SetAction(int value) { action = value; }
  int GetAction() const { return action; }
  void SetVolume(float value) { volume = value; }
  float GetVolume() const { return volume; }
  void SetLoop(bool value) { loop = value; }
  bool IsLoop() const { return loop; }
  void SetRemote(bool value) { remote = value; }
  bool IsRemote() const { return remote; }
  void SetLocal(bool value) { local = value; }
  bool IsLocal() const { return local; }
  void SetCurrent(int value) { current = value; }
  int GetCurrent() const { return current; }
  void SetSample(const GRPSTRING& value) { sample.Set(value); }
  void SetPlaylist(const GRPSTRING& value) { playlist.Set(value); }
  const GRPSTRING* GetPlaylist() const { return &playlist; }
  KMAP<uint32_t, SNDELEMENT*>* GetSounds() { return &sounds; }
  // The sample, or for a playlist the name of the sound under current.
  GRPSTRING GetSampleName();

private:
  SNDELEMENT* CurrentSound() const;

  GRPSTRING sample;
  GRPSTRING playlist;
  int action = 0;
  bool loop = false;
  bool remote = false;
  bool local = false;
  int current = -1;
  float volume = 0.0f;
  KMAP<uint32_t, SNDELEMENT*> sounds;
};

#endif
