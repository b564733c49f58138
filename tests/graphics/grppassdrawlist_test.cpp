#include <gtest/gtest.h>

#include "tests/graphics/draworderscene.h"

namespace
{
class DRAWORDER : public ::testing::Test
{
protected:
  DRAWORDERSCENE world;
};
} // namespace

TEST_F(DRAWORDER, ObjectsAddedInRandomOrderDrawInTheWalkedOrder)
{
  world.AddObjects(2000, false);
  ASSERT_EQ(world.DrawList()->count, 2000u);
  world.ExpectWalkedOrder();
}

TEST_F(DRAWORDER, ChangedPrioritiesAndProgramsAndRemovalsKeepTheWalkedOrder)
{
  world.AddObjects(2000, false);
  world.ChangeKeys(200);
  world.DeleteSome(100);
  world.AddObjects(500, false);
  world.ExpectWalkedOrder();
}

// Listed elements whose nodes, materials or layers change are placed
// against by what they are now.
TEST_F(DRAWORDER, ChangedMaterialsKeepTheWalkedOrder)
{
  world.AddObjects(2000, false);
  world.ChangeMaterials(300);
  world.AddObjects(300, false);
  world.ExpectWalkedOrder();
  world.AddLayers();
  world.AddObjects(300, false);
  world.ExpectWalkedOrder();
}

// Drawables without program are compared one by one; once they all have
// one, the list is found in key order again.
TEST_F(DRAWORDER, DrawablesWithoutProgramKeepTheWalkedOrder)
{
  world.AddObjects(1000, true);
  world.ExpectWalkedOrder();
  for (GRPELEMENT* element : world.elements)
    if (!element->GetProgram())
    {
      element->SetProgram(world.AnyProgram(false));
      world.Resort(element);
    }
  world.AddObjects(1000, false);
  world.ExpectWalkedOrder();
}
