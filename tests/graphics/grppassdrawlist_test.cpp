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

// Added in the order made, each element of a material goes after the last
// one listed of its material and before the first of the next: two runs of
// adds at one place each, thinned and then carried on.
TEST_F(DRAWORDER, RunsOfAddsAtOnePlaceKeepTheWalkedOrder)
{
  world.Add(world.MakeMaterialsInTurn(3000), false);
  world.ExpectWalkedOrder();
  world.DeleteSome(300);
  world.Add(world.MakeMaterialsInTurn(900), false);
  world.ExpectWalkedOrder();
}

// Removed elements leave the sets that place new ones by the next add,
// whatever share went: the first of each kind, a third, every one of a
// priority, some before materials change, and all.
TEST_F(DRAWORDER, RemovalsOfAnyShareKeepTheWalkedOrder)
{
  world.AddObjects(3000, false);
  world.DeleteFirstOfEach(3);
  world.AddObjects(100, false);
  world.ExpectWalkedOrder();
  world.DeleteSome(1000);
  world.AddObjects(100, false);
  world.ExpectWalkedOrder();
  world.DeleteWhere([](GRPELEMENT* element) { return element->GetPriority() == 100; });
  world.AddObjects(300, false);
  world.ExpectWalkedOrder();
  world.DeleteSome(30);
  world.ChangeMaterials(200);
  world.AddObjects(300, false);
  world.ExpectWalkedOrder();
  world.DeleteWhere([](GRPELEMENT*) { return true; });
  ASSERT_EQ(world.DrawList()->count, 0u);
  world.AddObjects(500, false);
  world.ExpectWalkedOrder();
}

namespace
{
// One kind of element: its priority, program (null for none) and material
// (0 none, 1 without layers, 2 with a layer), or no node at all.
struct ELEMENTKIND
{
  int32_t priority;
  const char16_t* program;
  int material;
  bool nodeless;
};

// Rows of element kinds; each row is made several times over and added in
// shuffled order, among them elements without program.
const std::vector<std::vector<ELEMENTKIND>> KINDTABLES = {
  // One element without program among programmed ones of every material.
  {{50, nullptr, 2, false},
   {50, u"Diffuse", 0, false},
   {50, u"DOT3", 1, false},
   {50, u"DOTDiff", 2, false},
   {100, u"Diffuse", 1, false},
   {50, u"DOT3", 2, false}},
  // Without program, of each material, and nodeless, across priorities.
  {{50, nullptr, 0, false},
   {50, nullptr, 1, false},
   {100, nullptr, 2, false},
   {50, nullptr, 0, true},
   {50, u"Diffuse", 2, false},
   {100, u"DOT3", 0, false},
   {100, u"DOTDiff", 1, false},
   {150, u"Diffuse", 0, true}},
};
} // namespace

TEST_F(DRAWORDER, ElementsWithoutProgramAmongOthersKeepTheWalkedOrder)
{
  for (size_t table = 0; table < KINDTABLES.size(); table++)
  {
    SCOPED_TRACE(table);
    std::vector<GRPOBJECT*> objects;
    for (int copy = 0; copy < (table == 0 ? 1 : 40); copy++)
      for (const ELEMENTKIND& kind : KINDTABLES[table])
      {
        // The first table has its element without program only once.
        if (copy > 0 && !kind.program && table == 0)
          continue;
        GRPOBJECT* object = new GRPOBJECT();
        GRPELEMENT* element = object->CreateElement();
        element->SetMesh(SquareMesh());
        element->GetNode()->SetMaterial(kind.material ? world.materials[(size_t)kind.material - 1].get() : nullptr);
        if (kind.nodeless)
          element->SetNode(nullptr);
        element->SetPriority(kind.priority);
        element->SetProgram(kind.program ? GRPSHADERLIBRARY::GetProgram(kind.program) : nullptr);
        objects.push_back(object);
      }
    // Many programmed elements of the first table's kinds around the one.
    if (table == 0)
    {
      std::vector<GRPOBJECT*> more = world.MakeObjects(600, false);
      objects.insert(objects.end(), more.begin(), more.end());
    }
    world.Add(objects);
    world.ExpectWalkedOrder();
  }
}
