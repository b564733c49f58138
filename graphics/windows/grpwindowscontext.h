#ifndef MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSCONTEXT_H
#define MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSCONTEXT_H

#include "graphics/grpcontext.h"
#include "platform/os/osglcontext.h"

// The OpenGL context of the game window: a compatibility context of 3.3 or
// later on a surface chosen from two attribute lists (the second when the
// first is not offered).
class GRPWINDOWSCONTEXT : public GRPCONTEXT
{
public:
  GRPWINDOWSCONTEXT() = default;
  ~GRPWINDOWSCONTEXT() override;

  bool Create(int32_t unused = 0) override;
  bool Destroy() override;
  bool IsLost() override;

private:
  OSGLCONTEXT context;
};

#endif
