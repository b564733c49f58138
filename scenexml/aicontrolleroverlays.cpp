// The controller's overlay step and operations.
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicommand.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aistate.h"

namespace AI
{
namespace
{
// Events sent through the overlay itself, so they reach whoever observes that overlay.
const int EVENT_STARTED = 10;
const int EVENT_FINISHED = 12;
const int EVENT_REPEATED = 13;

void Restart(GRPANIMATION::STACK* stack)
{
  stack->SetActive(true);
  stack->Rewind();
  stack->Play();
}

void Halt(GRPANIMATION::STACK* stack)
{
  stack->SetActive(false);
  stack->Rewind();
  stack->Stop();
}
} // namespace

bool CONTROLLER::AddOverlay(uint32_t id, OVERLAY* overlay)
{
  // As with states, a false return leaves the overlay unlisted and without this controller.
  if (!overlay || !Enlist(overlay, [&] { return overlays.Add(id, overlay); }))
    return false;
  overlay->SetController(this);
  return true;
}

OVERLAY* CONTROLLER::GetOverlayByName(const GRPSTRING& name)
{
  for (uint32_t i = 0; i < overlays.values.size; i++)
  {
    OVERLAY* overlay = overlays.values.data[i];
    if (overlay && overlay->GetName()->Compare(name) == 0)
      return overlay;
  }
  return nullptr;
}

GRPANIMATION::STACK* CONTROLLER::OverlayStack(OVERLAY* overlay) const
{
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  // Accepts a null overlay. UpdateOverlays depends on that for null entries, as it reads the
  // overlay only after finding a stack.
  return control && overlay ? control->GetStack(overlay->GetStackKey()) : nullptr;
}

GRPANIMATION::STACK* CONTROLLER::OperandStack(STATE* state, OVERLAY* overlay, bool* answer,
                                              bool gated) const
{
  *answer = state == nullptr;
  // The callers read the answer only when null comes back; together with a stack it holds false
  // and means nothing.
  GRPANIMATION::STACK* stack = state ? OverlayStack(overlay) : nullptr;
  if (stack && gated && !PassesGate(state, overlay))
  {
    *answer = true;
    return nullptr;
  }
  return stack;
}

bool CONTROLLER::PassesGate(STATE* state, OVERLAY* overlay)
{
  // An empty list passes even without a state. With {3, 5} required, a current animation on stack
  // key 5 passes and one on key 4 does not.
  KVECTOR<uint32_t>* required = overlay->GetRequires();
  if (!required->size)
    return true;
  // With no current animation there is no key to look up: not passed.
  ANIMATION* animation = state ? state->GetCurrentAnimation() : nullptr;
  return animation && required->Find(animation->GetStackKey()) >= 0;
}

bool CONTROLLER::StartOverlay(STATE* state, OVERLAY* overlay)
{
  bool answer = true;
  GRPANIMATION::STACK* stack = OperandStack(state, overlay, &answer, true);
  if (!stack)
    return answer;
  // The status stays STARTED, so the next UpdateOverlays starts the overlay once more before it
  // moves on to PLAYING.
  overlay->SetStatus(OVERLAY_STARTED);
  overlay->Notify(EVENT_STARTED);
  Restart(stack);
  return true;
}

bool CONTROLLER::StopOverlay(STATE* state, OVERLAY* overlay)
{
  bool answer = true;
  // Not gated here: a closed gate skips only the status and the layers, while the attachments are
  // still applied. As STOPPED persists, UpdateOverlays repeats all this each frame until another
  // status is set.
  GRPANIMATION::STACK* stack = OperandStack(state, overlay, &answer);
  if (!stack)
    return answer;
  if (PassesGate(state, overlay))
  {
    overlay->SetStatus(OVERLAY_STOPPED);
    stack->SetActive(true);
    stack->DeactivateLayers();
  }
  return ApplyAttachments(state, overlay);
}

bool CONTROLLER::RestartOverlay(STATE* state, OVERLAY* overlay)
{
  bool answer = true;
  GRPANIMATION::STACK* stack = OperandStack(state, overlay, &answer);
  if (!stack)
    return answer;
  // Sent before the gate is checked, so observers hear of the repeat even when the stack is not
  // restarted.
  overlay->Notify(EVENT_REPEATED);
  if (!PassesGate(state, overlay))
    return true;
  overlay->SetStatus(OVERLAY_STARTED);
  Restart(stack);
  return true;
}

bool CONTROLLER::PauseOverlay(STATE* state, OVERLAY* overlay)
{
  bool answer = true;
  GRPANIMATION::STACK* stack = OperandStack(state, overlay, &answer, true);
  if (!stack)
    return answer;
  overlay->SetStatus(OVERLAY_PAUSED);
  // There is no Rewind, unlike in Halt, so pausing does not send the stack back to its start.
  stack->SetActive(false);
  stack->Stop();
  return true;
}

bool CONTROLLER::FinishOverlay(STATE* state, OVERLAY* overlay)
{
  bool answer = true;
  GRPANIMATION::STACK* stack = OperandStack(state, overlay, &answer, true);
  if (!stack)
    return answer;
  // Observers still see the old status here, whereas StepPlayingOverlay sets the status before it
  // notifies.
  overlay->Notify(EVENT_FINISHED);
  overlay->SetStatus(OVERLAY_FINISHED);
  stack->Rewind();
  stack->SetActive(false);
  stack->SetFrame(0);
  return true;
}

bool CONTROLLER::DeactivateOverlay(STATE* state, OVERLAY* overlay)
{
  if (!state)
    return true;
  // Set before the stack is looked up, so the overlay becomes inactive even when the answer is
  // false. The gate is not asked.
  overlay->SetStatus(OVERLAY_INACTIVE);
  GRPANIMATION::STACK* stack = OverlayStack(overlay);
  if (!stack)
    return false;
  Halt(stack);
  return true;
}

bool CONTROLLER::ApplyAttachments(STATE* state, OVERLAY* overlay)
{
  // Attachments may hand statuses round in a cycle: an overlay whose
  // attachments are being applied is not applied again.
  if (applying.Find(overlay) >= 0)
    return true;
  // The recursion runs through StopOverlay. If A stops B and B stops A, applying A stops B, which
  // applies B, which stops A, and the second call for A returns above. The entry is removed at the
  // end so that a later call works again.
  applying.Add(overlay);
  KMAP<uint32_t, uint32_t>* attachments = overlay->GetAttachments();
  GRPANIMATION::CONTROL* control = GetAnimationControl();
  for (uint32_t i = 0; i < attachments->keys.size && i < attachments->values.size; i++)
  {
    // One id serves as overlay id and as stack key, so an attached overlay must be listed under
    // the key of its stack to be reached.
    uint32_t id = attachments->keys.data[i];
    OVERLAY* other = overlays.Get(id, nullptr);
    GRPANIMATION::STACK* stack = control ? control->GetStack(id) : nullptr;
    if (!other || !stack)
      continue;
    switch (attachments->values.data[i])
    {
    case OVERLAY_STARTED:
      StartOverlay(state, other);
      break;
    case OVERLAY_STOPPED:
      StopOverlay(state, other);
      break;
    case OVERLAY_INACTIVE:
      if (state)
      {
        other->SetStatus(OVERLAY_INACTIVE);
        Halt(stack);
      }
      break;
    default:
      break;
    }
  }
  applying.Delete(overlay);
  return true;
}

void CONTROLLER::StepPlayingOverlay(STATE* state, OVERLAY* overlay, GRPANIMATION::STACK* stack)
{
  stack->SetActive(true);
  if (!stack->IsFinished())
    return;
  overlay->loopCount++;
  bool repeating = stack->GetLoopMode() == GRPANIMATION::LOOP_REPEAT;
  // A loops value of 0 repeats without end. With loops at 3, the first two ends restart the stack,
  // and the third makes the count 3, resets it and finishes the overlay. A stack that does not
  // repeat finishes at its first end.
  if (!repeating || (overlay->loops != 0 && overlay->loopCount >= overlay->loops))
  {
    if (repeating)
      overlay->loopCount = 0;
    overlay->SetStatus(OVERLAY_FINISHED);
    overlay->Notify(EVENT_FINISHED);
    return;
  }
  if (!state)
    return;
  overlay->Notify(EVENT_REPEATED);
  if (PassesGate(state, overlay))
    Restart(stack);
}

void CONTROLLER::UpdateOverlays()
{
  STATE* state = GetCurrentState();
  // A status that an attachment gives to an overlay further down the list is acted on in this same
  // pass, one further up in the next.
  for (uint32_t i = 0; i < overlays.values.size; i++)
  {
    OVERLAY* overlay = overlays.values.data[i];
    GRPANIMATION::STACK* stack = OverlayStack(overlay);
    if (!stack)
      continue;
    switch (overlay->GetStatus())
    {
    case OVERLAY_STARTED:
      // The answer is also true without a state or with the gate closed, so PLAYING does not prove
      // that the stack was rewound.
      if (StartOverlay(state, overlay))
      {
        stack->SetActive(true);
        ApplyAttachments(state, overlay);
        // Written after the attachments, so it replaces any status that a cycle of attachments
        // gave this overlay meanwhile.
        overlay->SetStatus(OVERLAY_PLAYING);
        overlay->Notify(EVENT_STARTED);
      }
      break;
    case OVERLAY_PLAYING:
      StepPlayingOverlay(state, overlay, stack);
      break;
    case OVERLAY_STOPPED:
      StopOverlay(state, overlay);
      break;
    case OVERLAY_FINISHED:
      overlay->loopCount = 0;
      if (state)
      {
        // Set before the attachments are applied, so an attachment that starts this overlay again
        // keeps its effect. Without a state the overlay stays FINISHED and comes back here next
        // frame.
        overlay->SetStatus(OVERLAY_INACTIVE);
        Halt(stack);
      }
      ApplyAttachments(state, overlay);
      break;
    case OVERLAY_PAUSED:
      if (state && PassesGate(state, overlay))
      {
        stack->SetActive(false);
        stack->Stop();
      }
      break;
    case OVERLAY_INACTIVE:
      if (state)
        Halt(stack);
      break;
    default:
      break;
    }
  }
}

bool CONTROLLER::ChangeOverlays(COMMAND* command)
{
  KMAP<uint32_t, uint32_t>* statuses = &command->overlayStatus;
  for (uint32_t i = 0; i < statuses->keys.size && i < statuses->values.size; i++)
  {
    OVERLAY* overlay = overlays.Get(statuses->keys.data[i], nullptr);
    // Only the status is written; the stack follows when UpdateOverlays next reaches the overlay.
    // Ids without an overlay are skipped.
    if (overlay)
      overlay->SetStatus((int)statuses->values.data[i]);
  }
  return true;
}
} // namespace AI
