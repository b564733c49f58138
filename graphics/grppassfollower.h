#ifndef MOPRA_GRAPHICS_GRPPASSFOLLOWER_H
#define MOPRA_GRAPHICS_GRPPASSFOLLOWER_H

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "foundation/kvector.h"

class GRPDRAWABLE;
class GRPPASS;

// What a pass that draws from another pass's list (the scene's main pass)
// has not taken yet: the drawables that list gained since the last look,
// each once, so that what a loader adds while the scene runs is taken as
// what was there at the first frame. A drawable taken stays known until the
// pass hears that it left the passes (the scene's removal, or its end):
// then it, or a new one made at its address, is taken when it comes back.
class GRPPASSFOLLOWER
{
public:
  // The drawables of the followed pass's list not given before (all of them
  // at the first look, or at the first look at another pass); nothing when
  // the list's members have not changed since the last look.
  void TakeNews(GRPPASS* followed, KVECTOR<GRPDRAWABLE*>& added);
  // The drawable left the passes: no longer known.
  void Forget(GRPDRAWABLE* drawable);
  // Nothing known: the next look gives every drawable of the list.
  void Reset();

private:
  GRPPASS* pass = nullptr;
  uint64_t changes = 0;
  // A drawable may end on the thread that deletes it while the pass looks.
  std::mutex lock;
  std::unordered_set<GRPDRAWABLE*> known;
};

#endif
