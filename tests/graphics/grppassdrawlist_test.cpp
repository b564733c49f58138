#include <algorithm> // shuffle
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/scenetools.h"

namespace
{
// The ordered add as written: a plain list walked from its first node.
typedef KOLIST<GRPDRAWABLE*, GRPELEMENT::COMPARATOR> WALKEDLIST;

std::vector<GRPDRAWABLE*> Order(KLIST<GRPDRAWABLE*>* list)
{
  std::vector<GRPDRAWABLE*> out;
  for (KLISTDATA<GRPDRAWABLE*>* n = list->first; n; n = n->next)
    out.push_back(n->item);
  return out;
}

// A scene of many one-element objects with mixed priorities, programs and
// materials (none, without layers, with a layer), added in random order,
// next to the walked list fed the same drawables in the same order.
class DRAWORDER : public ::testing::Test
{
protected:
  GRPSCENE scene;
  WALKEDLIST walked;
  std::vector<GRPELEMENT*> elements;
  GRPMATERIAL plain;
  GRPMATERIAL layered;
  std::mt19937 random{38};

  void SetUp() override
  {
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    walked.duplicates = true;
    layered.AddLayer(1, nullptr);
  }
  void TearDown() override
  {
    scene.DeleteAll();
    GRPPASSMANAGER::DelInstance();
    GRPSHADERLIBRARY::DeleteInstance();
  }

  GRPSHADERPROGRAM* AnyProgram(bool orNone)
  {
    static const char16_t* const NAMES[] = {u"Diffuse", u"DOT3", u"DOTDiff"};
    int pick = (int)(random() % (orNone ? 4 : 3));
    return pick == 3 ? nullptr : GRPSHADERLIBRARY::GetProgram(NAMES[pick]);
  }

  void AddObjects(int count, bool someWithoutProgram)
  {
    std::vector<GRPOBJECT*> objects;
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(SquareMesh());
      int material = (int)(random() % 3);
      element->GetNode()->SetMaterial(material == 0 ? nullptr : material == 1 ? &plain : &layered);
      element->SetPriority(50 * (int)(random() % 3 + 1));
      element->SetProgram(AnyProgram(someWithoutProgram));
      objects.push_back(object);
    }
    std::shuffle(objects.begin(), objects.end(), random);
    for (GRPOBJECT* object : objects)
    {
      ASSERT_TRUE(scene.AddObject(object));
      walked.Add(object->GetElements()->data[0]);
      elements.push_back(object->GetElements()->data[0]);
    }
  }

  // What a pass does on event 9, done to the walked list.
  void Resort(GRPELEMENT* element)
  {
    while (walked.Remove(element))
      ;
    walked.Add(element);
  }

  KLIST<GRPDRAWABLE*>* DrawList() { return scene.GetMainPass()->GetDrawList(); }
};
} // namespace

TEST_F(DRAWORDER, ObjectsAddedInRandomOrderDrawInTheWalkedOrder)
{
  AddObjects(2000, false);
  ASSERT_EQ(DrawList()->count, 2000u);
  EXPECT_EQ(Order(DrawList()), Order(&walked));
}

TEST_F(DRAWORDER, ChangedPrioritiesAndProgramsAndRemovalsKeepTheWalkedOrder)
{
  AddObjects(2000, false);
  for (int i = 0; i < 200; i++)
  {
    GRPELEMENT* element = elements[random() % elements.size()];
    GRPSHADERPROGRAM* program = AnyProgram(false);
    // Setting the program it has already changes nothing.
    if (i % 2 == 0 && program == element->GetProgram())
      continue;
    if (i % 2)
      element->SetPriority(50 * (int)(random() % 4));
    else
      element->SetProgram(program);
    Resort(element);
  }
  for (int i = 0; i < 100; i++)
  {
    size_t at = random() % elements.size();
    walked.Remove(elements[at]);
    delete elements[at];
    elements.erase(elements.begin() + (long)at);
  }
  AddObjects(500, false);
  EXPECT_EQ(Order(DrawList()), Order(&walked));
}

// Drawables without program are compared one by one; once they all have
// one, the list is found in key order again.
TEST_F(DRAWORDER, DrawablesWithoutProgramKeepTheWalkedOrder)
{
  AddObjects(1000, true);
  EXPECT_EQ(Order(DrawList()), Order(&walked));
  for (GRPELEMENT* element : elements)
    if (!element->GetProgram())
    {
      element->SetProgram(AnyProgram(false));
      Resort(element);
    }
  AddObjects(1000, false);
  EXPECT_EQ(Order(DrawList()), Order(&walked));
}
