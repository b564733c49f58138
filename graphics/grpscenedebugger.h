#ifndef MOPRA_GRAPHICS_GRPSCENEDEBUGGER_H
#define MOPRA_GRAPHICS_GRPSCENEDEBUGGER_H

#include <cstdint>

class GRPSCENE;

// The scene's debug-object builder. Its builders need classes above the
// graphics core, so the layer that has them registers a maker; the scene
// makes one through it (none without a maker) and deletes it.
class GRPSCENEDEBUGGER
{
public:
  typedef GRPSCENEDEBUGGER* (*MAKER)(GRPSCENE* scene);
  static void SetMaker(MAKER maker);
  // Null without a registered maker.
  static GRPSCENEDEBUGGER* Make(GRPSCENE* scene);

  GRPSCENEDEBUGGER() = default;
  GRPSCENEDEBUGGER(const GRPSCENEDEBUGGER&) = delete;
  GRPSCENEDEBUGGER& operator=(const GRPSCENEDEBUGGER&) = delete;
  virtual ~GRPSCENEDEBUGGER() = default;

  // Makes the debug objects the flags ask for; the count made.
  virtual uint32_t Build(uint32_t flags) = 0;
};

#endif
