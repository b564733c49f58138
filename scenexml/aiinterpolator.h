#ifndef MOPRA_SCENEXML_AIINTERPOLATOR_H
#define MOPRA_SCENEXML_AIINTERPOLATOR_H

#include <cstdint>

#include "scenexml/aicontroller.h"

class SNDELEMENT;
class SNDINSTANCE;

namespace MOPRA
{
class TIMER;
}

namespace AI
{
const int INTERPOLATOR_SUBJECT_TYPE = 46;
const int EVENT_TARGET_REACHED = 20;
const int EVENT_MAXIMUM_REACHED = 71;
const int EVENT_VALUE_CHANGED = 73;

enum
{
  INTERPOLATOR_AT_ONCE = 1,
  INTERPOLATOR_DOWNWARDS = 2,
  INTERPOLATOR_CURVE = 3
};
enum
{
  CURVE_LINEAR = 1,
  CURVE_EXPONENTIAL = 2
};
enum
{
  LIMIT_MAXIMUM = 2,
  LIMIT_MINIMUM = 4
};

// A value that follows a target at a speed, each frame, along a linear or an
// exponential curve; it may drive an animation stack's frame and the
// playback position of a sound (a progress gauge).
class INTERPOLATOR : public CONTROLLER
{
public:
  explicit INTERPOLATOR(int mode);
  ~INTERPOLATOR() override;

  bool Update() override;
  virtual void SetActive(bool value) { active = value; }
  // Also looks the stack up in the object's animation control.
  virtual void SetStackKey(int key);
  // Follows the target by mode; false.
  virtual bool Advance(uint64_t elapsed);
  virtual int GetMode() const { return mode; }
  virtual int GetDirection() const { return direction; }
  virtual void GetRange(uint32_t* outValue, uint32_t* outTarget, float* outSpeed) const;
  virtual void SetRange(uint32_t newValue, uint32_t newTarget, float newSpeed);
  virtual float GetValue() const { return value; }
  // Clamped so that value / scale stays within the limits.
  virtual void SetValue(float newValue);
  virtual float GetTarget() const { return target; }
  virtual float GetSpeed() const { return speed; }
  virtual void SetSpeed(float value) { speed = value; }
  virtual float GetMinimum() const { return minimum; }
  virtual float GetFactor() const { return factor; }
  virtual int GetCurve() const { return curve; }
  virtual int GetLimits() const { return limits; }
  // A target past a limit becomes the limit (unscaled) without marking a change.
  virtual void SetTarget(float newTarget);
  virtual float GetRemainder() const { return remainder; }
  virtual void SetRemainder(float value) { remainder = value; }
  virtual void NotifyReached() { GRPSUBJECT::Notify(EVENT_TARGET_REACHED); }
  virtual void NotifyMaximum() { GRPSUBJECT::Notify(EVENT_MAXIMUM_REACHED); }
  virtual void SetSound(SNDELEMENT* value) { sound = value; }
  virtual void SetVolume(float value);
  // Starts the sound where the value stands while it moves; stops it there.
  virtual void UpdateSound();
  virtual MOPRA::TIMER* GetTimer() const { return timer; }

  // The curve step (nothing and false when inactive, on an unknown curve or
  // at the target) and its two forms.
  bool Step(uint64_t elapsed);
  bool StepLinear(uint64_t elapsed);
  bool StepExponential(uint64_t elapsed);

  void SetMode(int value) { mode = value; }
  void SetDirection(int value) { direction = value; }
  void SetMaximum(float value) { maximum = value; }
  void SetMinimum(float value) { minimum = value; }
  void SetFactor(float value) { factor = value; }
  void SetCurve(int value) { curve = value; }
  void SetLimits(int value) { limits = value; }
  float GetMaximum() const { return maximum; }
  float GetVolume() const { return volume; }
  bool IsActive() const { return active; }
  int GetStackKey() const { return stackKey; }
  // Replaces the owned clock (null keeps the current one).
  void SetTimer(MOPRA::TIMER* value);
  // The sample the sound starts at for the current value: 0 without a
  // positive maximum, the ratio clamped to 0..1.
  int32_t SoundOffset(int32_t samples) const;
  // The factor the value is divided by when shown: a factor that truncates
  // to 0 (a limit without multiplier) divides by 1.
  float GetScale() const;
  // Truncated towards 0 and held within +-INT64_MAX (NaN gives 0), so that
  // any float converts and any two wholes divide.
  static int64_t Whole(double number);

protected:
  int mode;
  int direction = 0;
  float value = 0.0f;
  float target = 0.0f;
  float speed = 6.75f;
  float maximum = 0.0f;
  float minimum = 0.0f;
  float factor = 1.0f;
  float volume = 1.0f;
  float remainder = 0.0f;
  int curve = CURVE_LINEAR;
  int limits = 0;
  int stackKey = -1;
  MOPRA::TIMER* timer = nullptr;
  SNDELEMENT* sound = nullptr;
  GRPANIMATION::STACK* stack = nullptr;
  bool active = true;
  bool changed = true;
};
} // namespace AI

#endif
