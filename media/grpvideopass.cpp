#include "media/grpvideopass.h"

#include <new>

#include "media/videoplayer.h"

GRPPASS* GRPVIDEOPASS::Make()
{
  return new (std::nothrow) GRPVIDEOPASS();
}

GRPVIDEOPASS::GRPVIDEOPASS(const char16_t* name) : GRPBACKGROUNDPASS(name)
{
}

void GRPVIDEOPASS::Begin()
{
  MOPRA::VIDEO::PLAYER::GetInstance()->Update();
  GRPBACKGROUNDPASS::Begin();
}
