#ifndef MOPRA_GEOMETRY_GRPANIMATIONLAYER_H
#define MOPRA_GEOMETRY_GRPANIMATIONLAYER_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kflatmap.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationlayerblend.h"

namespace GRPANIMATION
{
class CURVE;
class NODE;
class STACK;

// States of controls, takes and layers.
enum STATE : int32_t
{
  STATE_PLAYING = 2,
  STATE_IDLE = 3,
  STATE_REWOUND = 4,
  STATE_STOPPED = 6,
};

enum LOOP : int32_t
{
  LOOP_ONCE = 0,
  LOOP_REPEAT = 1,
  LOOP_PINGPONG = 2,
};

// One layer of a take: animated properties and every curve of them once,
// a current time in ticks and the range handling at the take's ends.
class LAYER : public virtual GRPNAMED
{
public:
  LAYER() = default;
  LAYER(const LAYER&) = delete;
  LAYER& operator=(const LAYER&) = delete;
  ~LAYER() override;

  void AddNode(NODE* node);
  // Joins the list once (owned from then on) and widens the range to the
  // curve's keys.
  void AddCurve(CURVE* curve);
  KVECTOR<NODE*>* GetNodes() { return &nodes; }
  // Read only: a curve joins through AddCurve.
  KVECTOR<CURVE*>* GetCurves() { return &curves; }
  void SetStack(STACK* value) { stack = value; }
  // How the layer blends with the layers before it in its take.
  LAYERBLEND* GetBlend() { return &blend; }
  STACK* GetStack() const { return stack; }

  // Advances by d ticks (while playing), evaluates and applies, handles the
  // ends of the take's range.
  void Update(int64_t d);
  // Finished cleared, time to the start (raised to the take's LocalStart),
  // default values applied, a rewound layer plays.
  void Rewind();
  void Play();
  void Stop();
  void GoToEnd();
  void ToggleReversed() { reversed = !reversed; }
  // LocalStop of the take := the latest last key time of the curves, Stop
  // := its frame.
  void FitStackRange();

  void SetActive(bool value) { active = value; }
  bool IsActive() const { return active; }
  void SetLoopMode(int32_t value) { loopMode = value; }
  int32_t GetLoopMode() const { return loopMode; }
  void SetSpeed(float value) { speed = value; }
  float GetSpeed() const { return speed; }
  void SetState(int32_t value) { state = value; }
  int32_t GetState() const { return state; }
  bool IsFinished() const { return finished; }
  void SetFinished(bool value) { finished = value; }
  bool IsReversed() const { return reversed != 0; }
  void SetReversed(bool value) { reversed = value ? 1 : 0; }
  void SetStart(int64_t value) { start = value; }
  void SetStop(int64_t value) { stop = value; }
  int64_t GetStart() const { return start; }
  int64_t GetStop() const { return stop; }
  void SetTime(int64_t value) { time = previousTime = value; }
  int64_t GetTime() const { return time; }
  int64_t GetPreviousTime() const { return previousTime; }

private:
  void Evaluate();
  void ApplyDefaults();
  // moved: the update advanced the time.
  void HandleRange(bool moved);
  void WrapBackward(int64_t s, int64_t e);

  KVECTOR<NODE*> nodes;
  KVECTOR<CURVE*> curves;
  // The listed curves, filed: a curve added again is found without a walk.
  KFLATMAP<const CURVE*, bool> listed;
  int32_t loopMode = LOOP_ONCE;
  float speed = 1.0f;
  int64_t start = 0;
  int64_t stop = 0;
  int64_t time = 0;
  int64_t previousTime = 0;
  bool active = true;
  bool finished = false;
  int32_t state = STATE_IDLE;
  STACK* stack = nullptr;
  int32_t reversed = 0;
  LAYERBLEND blend;
};
} // namespace GRPANIMATION

#endif
