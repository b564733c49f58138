#ifndef MOPRA_GRAPHICS_GRPBLENDINGPASS_H
#define MOPRA_GRAPHICS_GRPBLENDINGPASS_H

#include <cstdint>
#include <unordered_map>

#include "graphics/grppass.h"
#include "graphics/grppassfollower.h"

// Draws the transparent elements after the opaque ones (priority 200),
// alpha-blended, testing depth without writing it. It takes every
// transparent element out of the main pass at its Init, and those added to
// the main pass later before the frame that follows. Deleted or switched
// off, it gives them back to the main pass with the programs they had.
class GRPBLENDINGPASS : public GRPPASS
{
public:
  GRPBLENDINGPASS();
  ~GRPBLENDINGPASS() override;

  bool Init() override;
  bool Render() override;
  void Begin() override;
  void End() override;

  // Moves the main pass's transparent elements not taken before into this
  // pass; the count of this pass's list (0 with a borrowed list).
  uint32_t CollectTransparent();
  // Switched off, the elements go back at once; switched on again, the
  // pass takes them anew.
  void SetEnabled(bool value) override;
  // The elements taken go back to the main pass with their own programs.
  void GiveBack();

private:
  // The same, the moved elements into the list.
  void TakeTransparent(KVECTOR<GRPDRAWABLE*>& taken);
  // A blending program for each drawable but atlas text; the program each
  // had is kept.
  void GiveBlendingPrograms(const KVECTOR<GRPDRAWABLE*>& drawables);
  // One that left the passes is taken again when it comes back.
  void Dropped(GRPDRAWABLE* drawable) override
  {
    mainPassNews.Forget(drawable);
    ownPrograms.erase(drawable);
  }

  GRPPASSFOLLOWER mainPassNews;
  // The program each drawable had before this pass gave it one.
  std::unordered_map<GRPDRAWABLE*, GRPSHADERPROGRAM*> ownPrograms;
};

#endif
