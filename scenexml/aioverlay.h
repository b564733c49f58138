/*
 * Holds the settings and the run status of one overlay for a controller that acts on them. Nothing
 * here moves the status or counts loops; the setters just store what they are given. The id lists
 * and the subject part come from TRANSITION.
 */
#ifndef MOPRA_SCENEXML_AIOVERLAY_H
#define MOPRA_SCENEXML_AIOVERLAY_H

#include <cstdint>

#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "scenexml/aitransition.h"

namespace AI
{
class CONTROLLER;

const int OVERLAY_SUBJECT_TYPE = 45;

// Overlay statuses.
enum
{
  OVERLAY_STARTED = 1,
  OVERLAY_PLAYING = 2,
  OVERLAY_STOPPED = 3,
  OVERLAY_FINISHED = 4,
  OVERLAY_PAUSED = 6,
  OVERLAY_INACTIVE = 7
};

// An animation stack of the controller's object that plays beside the state
// machine; the controller's step acts on its status.
class OVERLAY : public TRANSITION
{
public:
  OVERLAY() { SetSubjectType(OVERLAY_SUBJECT_TYPE); }

  uint32_t GetStackKey() const { return stackKey; }
  void SetStackKey(uint32_t value) { stackKey = value; }
  int GetStatus() const { return status; }
  void SetStatus(int value) { status = value; }
  int GetInitialStatus() const { return initialStatus; }
  void SetInitialStatus(int value) { initialStatus = value; }
  // Hands out the live list, so callers edit it in place.
  KVECTOR<uint32_t>* GetRequires() { return &required; }
  KMAP<uint32_t, uint32_t>* GetAttachments() { return &attachments; }
  CONTROLLER* GetController() const { return controller; }
  void SetController(CONTROLLER* value) { controller = value; }

  int loops = 0;
  int loopCount = 0;
  int end = 0;
  int start = 0;

private:
  KVECTOR<uint32_t> required;
  KMAP<uint32_t, uint32_t> attachments;
  uint32_t stackKey = 0;
  // 0 is none of the listed statuses: none has been set yet.
  int status = 0;
  int initialStatus = 0;
  // Not owned: the class never deletes it.
  CONTROLLER* controller = nullptr;
};
} // namespace AI

#endif
