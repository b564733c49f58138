#ifndef MOPRA_SCENEXML_AISTATE_H
#define MOPRA_SCENEXML_AISTATE_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/kvector.h"
#include "scenexml/aitransition.h"

namespace GRPANIMATION
{
class CONTROL;
class STACK;
} // namespace GRPANIMATION

namespace AI
{
class ANIMATION;
class CONTROLLER;
class TRACK;

const int STATE_SUBJECT_TYPE = 44;
// An animation whose stack key has every bit set is not started on entry.
const uint32_t NO_STACK = 0xFFFFFFFFu;

// One state of a controller: tracks of animations over the object's stacks.
// Owns its tracks; relays its animations' notifications to its controller.
class STATE : public TRANSITION, public GRPOBSERVER
{
public:
  explicit STATE(uint32_t id);
  ~STATE() override;

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

  void AddTrack(TRACK* track);
  void AddAnimation(ANIMATION* animation);
  KVECTOR<TRACK*>* GetTracks() { return &tracks; }
  uint32_t GetId() const { return id; }
  bool IsPaused() const { return paused; }
  void SetController(CONTROLLER* value) { controller = value; }
  CONTROLLER* GetController() const { return controller; }

  bool CanLeaveTo(STATE* target);
  bool Rejects(STATE* target);
  using TRANSITION::Rejects;

  void Enter();
  void EnterAt(uint32_t index);
  void Exit();
  void Stop();
  void Pause();
  void Play();
  void RewindAll();
  // 1 while every track runs (or holds on an animation without stack); 0
  // when one has run out.
  int Update();
  bool JumpTo(uint32_t stateId, uint32_t index);

  // First track's animations; null when out of range or without tracks.
  ANIMATION* GetCurrentAnimation();
  ANIMATION* GetPreviousAnimation();
  ANIMATION* GetNextAnimation();
  GRPANIMATION::STACK* GetCurrentStack();

  // The object's animation control, through the controller; may be null.
  GRPANIMATION::CONTROL* GetAnimationControl() const;
  GRPANIMATION::STACK* GetStack(uint32_t key) const;

private:
  ANIMATION* FirstTrackAnimation(uint32_t offset);
  void EnterTracks(uint32_t index);
  void StartStacks(ANIMATION* animation);

  bool paused = false;
  uint32_t id;
  KVECTOR<TRACK*> tracks;
  CONTROLLER* controller = nullptr;
};
} // namespace AI

#endif
