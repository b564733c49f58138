// The test program of the graphics libraries and those above them: the
// graphics back end, the animation player, the text maker and the scene
// debugger are registered first, as the application registers them.
#include <gtest/gtest.h>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpdebugger.h"
#include "geometry/grptextelement.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/moprafactory.h"

int main(int argc, char** argv)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPTEXTELEMENT::Register();
  GRPDEBUGGER::Register();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
