#ifndef MOPRA_GRAPHICS_GRPPASSFOLLOWER_H
#define MOPRA_GRAPHICS_GRPPASSFOLLOWER_H

#include <cstdint>
#include <unordered_set>

#include "foundation/kvector.h"

class GRPDRAWABLE;
class GRPPASS;

// What a pass that draws from another pass's list (the scene's main pass)
// has not taken yet: the drawables that list gained since the last look,
// each once, so that what a loader adds while the scene runs is taken as
// what was there at the first frame. Drawables that left the list are
// forgotten, and taken again when they come back.
class GRPPASSFOLLOWER
{
public:
  // The drawables of the followed pass's list not given before (all of them
  // at the first look, or at the first look at another pass); nothing when
  // the list's members have not changed since the last look.
  void TakeNews(GRPPASS* followed, KVECTOR<GRPDRAWABLE*>& added);

private:
  GRPPASS* pass = nullptr;
  uint64_t changes = 0;
  std::unordered_set<GRPDRAWABLE*> known;
};

#endif
