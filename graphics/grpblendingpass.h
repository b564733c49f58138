#ifndef MOPRA_GRAPHICS_GRPBLENDINGPASS_H
#define MOPRA_GRAPHICS_GRPBLENDINGPASS_H

#include <cstdint>

#include "graphics/grppass.h"
#include "graphics/grppassfollower.h"

// Draws the transparent elements after the opaque ones (priority 200),
// alpha-blended, testing depth without writing it. It takes every
// transparent element out of the main pass at its Init, and those added to
// the main pass later before the frame that follows.
class GRPBLENDINGPASS : public GRPPASS
{
public:
  GRPBLENDINGPASS();

  bool Init() override;
  bool Render() override;
  void Begin() override;
  void End() override;

  // Moves the main pass's transparent elements not taken before into this
  // pass; the count of this pass's list (0 with a borrowed list).
  uint32_t CollectTransparent();

private:
  // The same, the moved elements into the list.
  void TakeTransparent(KVECTOR<GRPDRAWABLE*>& taken);
  // A blending program for each drawable but atlas text.
  static void GiveBlendingPrograms(const KVECTOR<GRPDRAWABLE*>& drawables);
  // One that left the passes is taken again when it comes back.
  void Dropped(GRPDRAWABLE* drawable) override { mainPassNews.Forget(drawable); }

  GRPPASSFOLLOWER mainPassNews;
};

#endif
