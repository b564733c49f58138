#ifndef MOPRA_GEOMETRY_GRPANIMATIONCONTROL_H
#define MOPRA_GEOMETRY_GRPANIMATIONCONTROL_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "graphics/grpanimationplayer.h"

class GRPANIMATABLE;
class GRPOBJECT;
namespace MOPRA
{
class TIMER;
}

namespace GRPANIMATION
{
class NODE;
class STACK;

// The animation player of one object: its takes by key (owned), the
// objects bound to animated properties, a timer and the per-frame step,
// which advances every take by the time since the last step.
class CONTROL : public GRPANIMATIONPLAYER
{
public:
  // A new control, for GRPFACTORY::SetAnimationMaker.
  static GRPANIMATIONPLAYER* Make();

  CONTROL();
  ~CONTROL() override;

  // An existing take with the same key is replaced (and deleted).
  bool AddStack(STACK* stack, uint32_t key);
  KMAP<uint32_t, STACK*>* GetStacks() { return &stacks; }
  STACK* GetStack(uint32_t key);
  STACK* FindStack(const char16_t* name);

  void AddTarget(GRPANIMATABLE* target, NODE* node);
  // Every property bound to the target lets it go.
  bool RemoveTarget(GRPANIMATABLE* target) override;
  bool LinkTargets(GRPOBJECT* owner) override;
  bool Rewind() override;
  KMAP<GRPANIMATABLE*, NODE*>* GetTargets() { return &targets; }

  // Timer reset; playing; active takes unpaused with their active layers
  // playing.
  void Start();
  void Idle();
  void ResetTimer();
  void Update() override;
  // After loading: Start and Stop of every take in frames.
  void UpdateFrames();
  void DeactivateAll();
  void SetFrame(int64_t frame);
  // Every layer (and the control) stopped, then one update.
  void StopAll();
  // First seeks every layer of each take whose key equals its position in
  // the take table to the frame, then StopAll.
  void StopAllAtFrame(int64_t frame);
  void FitStackRange();
  // The take, layer and property tree as text.
  GRPSTRING DumpOutput();

  double GetFrameRate() const;
  // The rate of time mode 14 (custom), frames per second; false (the rate
  // left as it was) when it is not a number above 0 and at most
  // MAX_CUSTOM_FRAME_RATE.
  bool SetCustomFrameRate(double rate);
  double GetCustomFrameRate() const { return customFrameRate; }
  static constexpr double MAX_CUSTOM_FRAME_RATE = 1000000.0;
  void SetOwner(GRPOBJECT* value) override { owner = value; }
  GRPOBJECT* GetOwner() const { return owner; }
  void SetPlayFlag(int32_t value) { playFlag = value; }
  int32_t GetPlayFlag() const { return playFlag; }
  void SetSpeed(float value) { speed = value; }
  void SetTimeMode(int32_t value) { timeMode = value; }
  int32_t GetTimeMode() const { return timeMode; }
  void SetTimeProtocol(int32_t value) { timeProtocol = value; }
  int32_t GetState() const { return state; }
  void SetReverseOrder(int32_t value) { reverseOrder = value; }
  int64_t GetLastElapsed() const { return lastElapsed; }
  MOPRA::TIMER* GetTimer() const { return timer; }
  // Takes the timer over (the previous one is deleted); tests drive the
  // player with a timer of their own.
  void SetTimer(MOPRA::TIMER* value);
  // True visits the takes from the last to the first (the default).
  void SetPlayOrder(bool reversed) { reverseOrder = reversed ? 1 : 0; }

private:
  GRPOBJECT* owner = nullptr;
  int32_t state = STATE_IDLE;
  float speed = 1.0f;
  int32_t playFlag = 0;
  int32_t timeMode = 6;
  double customFrameRate = 0.0; // 0: none given (30)
  int32_t timeProtocol = 2;
  MOPRA::TIMER* timer = nullptr;
  KMAP<GRPANIMATABLE*, NODE*> targets;
  int64_t lastElapsed = 0;
  KMAP<uint32_t, STACK*> stacks;
  int32_t reverseOrder = 1;
};
} // namespace GRPANIMATION

#endif
