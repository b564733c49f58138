#ifndef MOPRA_GEOMETRY_GRPANIMATIONSTACK_H
#define MOPRA_GEOMETRY_GRPANIMATIONSTACK_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kvector.h"
#include "geometry/grpanimationlayer.h"

namespace GRPANIMATION
{
class CONTROL;
class EVENT;
class NODE;

// One take: its layers and events (owned), the play range in ticks (LocalStart,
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

  // Events the take owns, checked against the layers while it plays.
  bool AddEvent(EVENT* event);
  KVECTOR<EVENT*>* GetEvents() { return &events; }
  // Unchecked: the caller keeps the index inside the list.
  EVENT* GetEvent(uint32_t index) { return events.data[index]; }

  // Advances by delta ticks times (1 - brake) x speed while playing.
  void Update(int64_t delta);
  void Play();
  void Pause() { paused = true; }
  void Stop();
  void Rewind();
  // Brake 0; events disabled (type 7 enabled); unpaused, active layers
  // playing, finished cleared.
  void ResetEventsAndPlay();
  void GoToFrameAndStop(int64_t frame);
  void ApplyCurrent();
  void SetFrame(int64_t frame);
  void SetFrameRange(int64_t startFrame, int64_t endFrame);
  // Frames from LocalStart to LocalStop at the control's frame rate (0
  // when LocalStop comes first).
  int64_t GetFrameCount() const;
  // The frame of LocalStop: frame numbers count from tick 0, and convert
  // to ticks and back through it and LocalStop.
  int64_t GetLastFrame() const;
  int64_t TicksToFrames(int64_t ticks) const;
  int64_t FramesToTicks(int64_t frame) const;
  // Cubic segments of the layers' curves that took automatic tangents in
  // place of a mode not evaluated (CURVE::GetAutomaticInstead).
  int32_t GetAutomaticInstead();
  void DeactivateLayers();
  void ToggleReversed();
  // The property of a target name, property type and component key.
  NODE* FindNode(const char16_t* targetName, int32_t propertyType, uint32_t component);
  // LocalStop := the latest last key time of the layers' curves, Stop := its
  // frame.
  void FitStackRange();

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
  float GetBrake() const { return brake; }
  void SetSpeedIncrease(float value) { speedIncrease = value; }
  void SetSpeedDecrease(float value) { speedDecrease = value; }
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
  void SetFinished(bool value) { finished = value; }
  bool IsPaused() const { return paused; }
  void SetPaused(bool value) { paused = value; }
  int64_t GetElapsed() const { return elapsed; }

private:
  double FrameRate() const;

  void ProcessEvents();
  // Every layer once with a zero delta; finished and state as an update.
  void RunLayersOnce();

  bool paused = false;
  KVECTOR<LAYER*> layers;
  KVECTOR<EVENT*> events;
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
