#ifndef MOPRA_GEOMETRY_GRPANIMATIONSTACK_H
#define MOPRA_GEOMETRY_GRPANIMATIONSTACK_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationlayer.h"

namespace GRPANIMATION
{
class CONTROL;

// One take: its layers (owned), the play range in ticks (LocalStart,
// LocalStop) and in frames (Start, Stop, after CONTROL::UpdateFrames), speed
// and brake, loop mode and the finished flag.
class STACK : public virtual GRPNAMED
{
public:
  STACK() = default;
  STACK(const STACK&) = delete;
  STACK& operator=(const STACK&) = delete;
  ~STACK() override;

  bool AddLayer(LAYER* layer);
  KVECTOR<LAYER*>* GetLayers() { return &layers; }
  LAYER* GetCurrentLayer() { return (uint32_t)currentLayer < layers.size ? layers.data[currentLayer] : nullptr; }

  void Update(int64_t delta);
  void Play();
  void Pause() { paused = true; }
  void Stop();
  void Rewind();
  // Brake 0, unpaused, active layers playing, finished cleared.
  void ResetEventsAndPlay();
  void ApplyCurrent();
  void SetFrame(int64_t frame);
  void SetFrameRange(int64_t startFrame, int64_t endFrame);
  // Frames of LocalStop at the control's frame rate.
  int64_t GetFrameCount() const;
  int64_t TicksToFrames(int64_t ticks) const;
  int64_t FramesToTicks(int64_t frame) const;
  void DeactivateLayers();
  void ToggleReversed();

  void SetActive(bool value);
  bool IsActive() const { return active; }
  void SetInitialActive(bool value) { initialActive = value; }
  void SetState(int32_t value) { state = value; }
  int32_t GetState() const { return state; }
  void SetControl(CONTROL* value) { control = value; }
  CONTROL* GetControl() const { return control; }
  void SetSpeed(float value) { speed = value; }
  float GetSpeed() const { return speed; }
  void SetBrake(float value) { brake = value; }
  void SetLoopMode(int32_t mode);
  int32_t GetLoopMode() const { return loopMode; }
  void SetKey(uint32_t value) { key = value; }
  uint32_t GetKey() const { return key; }
  void SetStart(int64_t value) { start = value; }
  void SetStop(int64_t value) { stop = value; }
  int64_t GetStart() const { return start; }
  int64_t GetStop() const { return stop; }
  void SetLocalStart(int64_t value) { localStart = value; }
  void SetLocalStop(int64_t value) { localStop = value; }
  int64_t GetLocalStart() const { return localStart; }
  int64_t GetLocalStop() const { return localStop; }
  bool IsFinished() const { return finished; }
  bool IsPaused() const { return paused; }
  int64_t GetElapsed() const { return elapsed; }

private:
  bool paused = false;
  KVECTOR<LAYER*> layers;
  int32_t state = STATE_PLAYING;
  uint32_t key = 0;
  int64_t stop = 0;
  int64_t start = 0;
  int64_t localStop = 0;
  int64_t localStart = 0;
  int32_t currentLayer = 0;
  bool active = true;
  bool initialActive = false;
  int64_t elapsed = 0;
  int64_t elapsedCopy = 0;
  float speed = 1.0f;
  float brake = 0.0f;
  float speedIncrease = 0.0f;
  float speedDecrease = 0.0f;
  bool finished = false;
  int32_t loopMode = LOOP_ONCE;
  CONTROL* control = nullptr;
};
} // namespace GRPANIMATION

#endif
