#ifndef MOPRA_GEOMETRY_GRPANIMATIONEVENT_H
#define MOPRA_GEOMETRY_GRPANIMATIONEVENT_H

#include <cstdint>

#include "foundation/grpsubject.h"

namespace GRPANIMATION
{
class STACK;

const int EVENT_SUBJECT_TYPE = 28;

// What an event does at the start, inside and at the end of its interval.
enum EVENTTYPE : int32_t
{
  EVENTTYPE_STOPATSTART = 1,  // seek to the start frame and stop; stop at the end
  EVENTTYPE_GOTOEND = 2,      // every layer to its stop time, finished
  EVENTTYPE_STOPFINISHED = 3, // as 1, and finished at both ends
  EVENTTYPE_STOPATEND = 4,    // at the end: seek to the end frame, stop, speed restored
  EVENTTYPE_BRAKE = 5,        // as 4, slowing down across the interval
  EVENTTYPE_REVERSE = 6,      // layers reversed at both ends
  EVENTTYPE_NOTIFY = 7,       // observers hear EVENT_NOTIFY_FIRED
};

// Codes sent to the observers. An observer refusing 10, 11 or 12 cancels
// that action.
enum EVENTCODE : int
{
  EVENT_NOTIFY_START = 10,
  EVENT_NOTIFY_INSIDE = 11,
  EVENT_NOTIFY_END = 12,
  EVENT_NOTIFY_ENABLED = 15,
  EVENT_NOTIFY_DISABLED = 16,
  EVENT_NOTIFY_FIRED = 18,
};

// An action bound to a frame interval of one take. While the take plays,
// the event watches each layer's time: entering the interval (once the hit
// count of start crossings is reached) runs Trigger, being inside runs
// Update, reaching the end runs Leave. Disabled at construction; type-7
// events cannot be disabled. The take owns its events.
class EVENT : public GRPSUBJECT
{
public:
  EVENT();

  int GetSubjectType() const override { return EVENT_SUBJECT_TYPE; }
  virtual void SetType(int32_t value) { type = value; }
  virtual int32_t GetType() const { return type; }
  // The start of the interval was reached at layer time t.
  virtual void Trigger(int64_t t);
  // The layer is inside the interval.
  virtual void Update(int64_t t);
  // The end of the interval was reached.
  virtual void Leave(int64_t t);
  virtual void DisabledChanged(bool disabled) { (void)disabled; }

  // Type 7: only clears the disabled flag. Others: disabled = !flag,
  // observers hear 15 or 16, DisabledChanged, trigger counter 0.
  void SetEnabled(bool flag);
  bool IsDisabled() const { return disabled; }
  bool IsEntered() const { return entered; }
  void SetHitCount(int32_t value) { hitCount = value; }
  int32_t GetHitCount() const { return hitCount; }
  int32_t GetTriggerCounter() const { return triggerCounter; }
  void SetParameter(float value) { parameter = value; }
  float GetParameter() const { return parameter; }

  // The ticks follow at once when the event belongs to a take.
  void SetStartFrame(float frame);
  void SetEndFrame(float frame);
  float GetStartFrame() const { return startFrame; }
  float GetEndFrame() const { return endFrame; }
  int64_t GetStart() const { return start; }
  int64_t GetEnd() const { return end; }
  int64_t GetLength() const { return length; }

  // Joins the take: start, end and both lengths from the frames.
  void SetStack(STACK* value);
  STACK* GetStack() const { return stack; }
  // Checks the event against one layer's time t and previous time p.
  void Process(int64_t t, int64_t p);

protected:
  // For events that enable themselves again whatever they were set to.
  void ClearDisabled() { disabled = false; }

private:
  void ActAtStart();
  void ActAtEnd();
  void StopAt(float frame);

  bool disabled = true;
  int32_t hitCount = 0;
  int32_t triggerCounter = 0;
  float startFrame = 0.0f;
  float endFrame = 0.0f;
  float frameLength = 0.0f;
  int64_t start = 0;
  int64_t end = 0;
  int64_t length = 0;
  float savedSpeed = 0.0f;
  float parameter = 0.0f;
  bool entered = false;
  int64_t layerTime = 0;
  int64_t previousLayerTime = 0;
  int32_t type = 0;
  STACK* stack = nullptr;
};
} // namespace GRPANIMATION

#endif
