#ifndef MOPRA_TESTS_GRAPHICS_DRAWORDERSCENE_H
#define MOPRA_TESTS_GRAPHICS_DRAWORDERSCENE_H

#include <algorithm> // shuffle
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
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

// A scene of many one-element objects with mixed priorities, programs and
// materials (none, without layers, with a layer), added in random order,
// next to a plain ordered list fed the same drawables in the same order:
// the ordered add as written, walked from its first node.
class DRAWORDERSCENE
{
public:
  typedef KOLIST<GRPDRAWABLE*, GRPELEMENT::COMPARATOR> WALKEDLIST;

  std::mt19937 random{38};
  std::vector<std::unique_ptr<GRPMATERIAL>> materials; // [0] plain, [1] layered
  GRPSCENE scene;
  WALKEDLIST walked;
  std::vector<GRPELEMENT*> elements;

  DRAWORDERSCENE()
  {
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA);
    walked.duplicates = true;
    NewMaterial(false);
    NewMaterial(true);
  }
  ~DRAWORDERSCENE()
  {
    scene.DeleteAll();
    GRPPASSMANAGER::DelInstance();
    GRPSHADERLIBRARY::DeleteInstance();
  }

  GRPMATERIAL* NewMaterial(bool layered)
  {
    materials.emplace_back(new GRPMATERIAL());
    if (layered)
      materials.back()->AddLayer(1, nullptr);
    return materials.back().get();
  }

  // None, or one of the materials so far.
  GRPMATERIAL* AnyMaterial()
  {
    size_t pick = random() % (materials.size() + 1);
    return pick == materials.size() ? nullptr : materials[pick].get();
  }

  GRPSHADERPROGRAM* AnyProgram(bool orNone)
  {
    static const char16_t* const NAMES[] = {u"Diffuse", u"DOT3", u"DOTDiff"};
    int pick = (int)(random() % (orNone ? 4 : 3));
    return pick == 3 ? nullptr : GRPSHADERLIBRARY::GetProgram(NAMES[pick]);
  }

  std::vector<GRPOBJECT*> MakeObjects(int count, bool someWithoutProgram)
  {
    std::vector<GRPOBJECT*> objects;
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(SquareMesh());
      element->GetNode()->SetMaterial(AnyMaterial());
      element->SetPriority(50 * (int)(random() % 3 + 1));
      element->SetProgram(AnyProgram(someWithoutProgram));
      objects.push_back(object);
    }
    return objects;
  }

  void Add(std::vector<GRPOBJECT*> objects, bool shuffled = true)
  {
    if (shuffled)
      std::shuffle(objects.begin(), objects.end(), random);
    for (GRPOBJECT* object : objects)
    {
      ASSERT_TRUE(scene.AddObject(object));
      walked.Add(object->GetElements()->data[0]);
      elements.push_back(object->GetElements()->data[0]);
    }
  }

  void AddObjects(int count, bool someWithoutProgram) { Add(MakeObjects(count, someWithoutProgram)); }

  // count objects of one priority and program whose materials take turns:
  // none, without layers, with a layer.
  std::vector<GRPOBJECT*> MakeMaterialsInTurn(int count)
  {
    std::vector<GRPOBJECT*> objects;
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(SquareMesh());
      element->GetNode()->SetMaterial(i % 3 ? materials[(size_t)(i % 3) - 1].get() : nullptr);
      element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
      objects.push_back(object);
    }
    return objects;
  }

  // What a pass does on event 9, done to the walked list.
  void Resort(GRPELEMENT* element)
  {
    while (walked.Remove(element))
      ;
    walked.Add(element);
  }

  // New priorities and programs for listed elements (event 9).
  void ChangeKeys(int count)
  {
    for (int i = 0; i < count; i++)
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
  }

  // What listed elements are to the comparator changes without their
  // being sorted again: nodes get other materials (among them a new one
  // without layers), elements get new nodes.
  void ChangeMaterials(int count)
  {
    GRPMATERIAL* growing = NewMaterial(false);
    for (int i = 0; i < count; i++)
    {
      GRPELEMENT* element = elements[random() % elements.size()];
      switch (i % 3)
      {
      case 0:
        element->GetNode()->SetMaterial(i % 2 ? growing : AnyMaterial());
        break;
      case 1:
        element->SetNode(scene.CreateNode())->SetMaterial(AnyMaterial());
        break;
      default:
        element->GetNode()->SetMaterial(nullptr);
      }
    }
  }

  // The materials without layers get their first.
  void AddLayers()
  {
    for (std::unique_ptr<GRPMATERIAL>& material : materials)
      if (!material->GetLayerTypes()->size)
        material->AddLayer(2, nullptr);
  }

  void DeleteSome(int count)
  {
    for (int i = 0; i < count; i++)
    {
      size_t at = random() % elements.size();
      walked.Remove(elements[at]);
      delete elements[at];
      elements.erase(elements.begin() + (long)at);
    }
  }

  // Deletes every element that pick(element) is true for.
  template <class PICK>
  void DeleteWhere(PICK pick)
  {
    std::vector<GRPELEMENT*> kept;
    for (GRPELEMENT* element : elements)
      if (pick(element))
      {
        walked.Remove(element);
        delete element;
      }
      else
        kept.push_back(element);
    elements = kept;
  }

  // Deletes the first count listed of each priority, program and material:
  // those head the sets the list keeps.
  void DeleteFirstOfEach(int count)
  {
    std::map<std::tuple<int, GRPSHADERPROGRAM*, GRPMATERIAL*>, int> seen;
    std::set<GRPDRAWABLE*> first;
    for (GRPDRAWABLE* drawable : Order(&walked))
    {
      GRPELEMENT* element = static_cast<GRPELEMENT*>(drawable);
      GRPMATERIAL* material = element->GetNode() ? element->GetNode()->GetMaterial() : nullptr;
      if (seen[{element->GetPriority(), element->GetProgram(), material}]++ < count)
        first.insert(drawable);
    }
    DeleteWhere([&first](GRPELEMENT* element) { return first.count(element) != 0; });
  }

  static std::vector<GRPDRAWABLE*> Order(KLIST<GRPDRAWABLE*>* list)
  {
    std::vector<GRPDRAWABLE*> out;
    for (KLISTDATA<GRPDRAWABLE*>* n = list->first; n; n = n->next)
      out.push_back(n->item);
    return out;
  }

  KLIST<GRPDRAWABLE*>* DrawList() { return scene.GetMainPass()->GetDrawList(); }

  void ExpectWalkedOrder()
  {
    ASSERT_EQ(DrawList()->count, walked.count);
    EXPECT_EQ(Order(DrawList()), Order(&walked));
  }
};

#endif
