#include <gtest/gtest.h>

#include "graphics/grpscene.h"
#include "import/grploader.h"
#include "import/grploaderinterface.h"

// A loading screen that has shown nothing yet hears that its scene goes and
// forgets it; deleting the screen afterwards touches nothing that has gone.
TEST(LoadingScreenWithoutPlane, ForgetsTheSceneThatGoesFirst)
{
  GRPSCENE* scene = new GRPSCENE();
  GRPLOADERINTERFACE* loading = new GRPLOADERINTERFACE(scene, u"", nullptr);
  ASSERT_EQ(loading->GetScene(), scene);
  delete scene;
  EXPECT_EQ(loading->GetScene(), nullptr);
  delete loading;
}
