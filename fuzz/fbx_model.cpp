// The FBX model reader over arbitrary bytes, with a target of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Objects get an animation control, so that stacks are registered too.
  static bool registered = (MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make),
                            GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make), true);
  (void)registered;
  GRPOBJECT* object = new GRPOBJECT();
  {
    GRPMODELFBX reader;
    reader.SetObject(object);
    reader.LoadText(std::string_view((const char*)data, size), u"fuzz.fbx");
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
