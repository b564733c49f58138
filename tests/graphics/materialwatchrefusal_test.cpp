// A node, an object and a background pass given another material with
// memory running out (tests/support/refusal.h): each request refused in
// turn. The holder shows the new material, watched, or (std::bad_alloc)
// keeps the old one; asked again with memory it shows the new one. The
// materials then deleted in either order, the holder's element reads none
// of them freed (AddressSanitizer) and ends showing none. The new material
// is shown by a few other nodes already, or by more than its list keeps
// at hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "graphics/grpbackgroundpass.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// What shows a material, the element drawn with it, and its teardown.
struct HOLDER
{
  std::function<void(GRPMATERIAL*)> set;
  std::function<GRPMATERIAL*()> shown;
  GRPELEMENT* element = nullptr;
  std::function<void()> end;
};

HOLDER MadeNode()
{
  GRPELEMENT* element = new GRPELEMENT();
  GRPNODE* node = new GRPNODE();
  element->SetNode(node);
  return {[node](GRPMATERIAL* m) { node->SetMaterial(m); }, [node] { return node->GetMaterial(); }, element,
          [element, node] {
            delete element;
            delete node;
          }};
}

HOLDER MadeObject()
{
  GRPOBJECT* object = new GRPOBJECT();
  object->SetRootNode(object->CreateNode());
  GRPELEMENT* element = object->CreateElement();
  return {[object](GRPMATERIAL* m) { object->SetMaterial(m); },
          [object, element] {
            EXPECT_EQ(object->GetRootNode()->GetMaterial(), object->GetMaterial());
            EXPECT_EQ(element->GetNode()->GetMaterial(), object->GetMaterial());
            return object->GetMaterial();
          },
          element, [object] { delete object; }};
}

HOLDER MadePass()
{
  GRPSCENE* scene = new GRPSCENE();
  GRPBACKGROUNDPASS* pass = new GRPBACKGROUNDPASS(u"background");
  EXPECT_TRUE(scene->AddPass(pass));
  EXPECT_TRUE(pass->Init());
  GRPELEMENT* plane = pass->GetPlane();
  return {[pass](GRPMATERIAL* m) { pass->SetMaterial(m); },
          [pass, plane] {
            EXPECT_EQ(plane->GetNode()->GetMaterial(), pass->GetMaterial());
            return pass->GetMaterial();
          },
          plane, [scene] { delete scene; }};
}

struct KIND
{
  const char* name;
  HOLDER (*made)();
};
const KIND KINDS_OF_HOLDER[] = {{"node", MadeNode}, {"object", MadeObject}, {"background pass", MadePass}};

GRPMATERIAL* Translucent(float opacity)
{
  GRPMATERIAL* material = new GRPMATERIAL();
  material->GetAttributes()->SetOpacity(opacity);
  return material;
}

// The holder showing the old material given the new one with the n-th
// request refused (0: none); true when it threw.
bool Given(const HOLDER& holder, GRPMATERIAL* to, uint64_t n)
{
  try
  {
    Refused(n, [&] { holder.set(to); return true; }, KINDS);
  }
  catch (const std::bad_alloc&)
  {
    return true;
  }
  return false;
}

class MaterialWatchRefusal : public ::testing::Test
{
protected:
  void SetUp() override { GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms(); }
  void TearDown() override { GRPSHADERLIBRARY::DeleteInstance(); }
};
} // namespace

TEST_F(MaterialWatchRefusal, AHolderShowsTheNewMaterialWatchedOrKeepsTheOld)
{
  for (const KIND& kind : KINDS_OF_HOLDER)
    for (int others : {2, 8})
  {
    SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(others) + " other nodes show the new material");
    // The other nodes show the material while they live.
    auto showing = [others](GRPMATERIAL* material) {
      std::unique_ptr<GRPNODE[]> nodes(new GRPNODE[others]);
      for (int i = 0; i < others; i++)
        nodes[i].SetMaterial(material);
      return nodes;
    };
    uint64_t requests = 0;
    {
      HOLDER holder = kind.made();
      std::unique_ptr<GRPMATERIAL> before(Translucent(0.5f)), after(Translucent(1.0f));
      std::unique_ptr<GRPNODE[]> nodes = showing(after.get());
      holder.set(before.get());
      requests = CountRequests([&] { holder.set(after.get()); }, KINDS);
      holder.end();
    }
    for (uint64_t n = 1; n <= requests + 1; n++)
      for (bool retried : {false, true})
        for (bool newFirst : {true, false})
        {
          SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests) +
                       (retried ? ", asked again" : "") + (newFirst ? ", new deleted first" : ", old deleted first"));
          HOLDER holder = kind.made();
          GRPMATERIAL* before = Translucent(0.5f);
          GRPMATERIAL* after = Translucent(1.0f);
          std::unique_ptr<GRPNODE[]> nodes = showing(after);
          holder.set(before);
          const bool threw = Given(holder, after, n);
          EXPECT_EQ(holder.shown(), threw ? before : after);
          if (retried)
          {
            EXPECT_FALSE(Given(holder, after, 0));
            EXPECT_EQ(holder.shown(), after);
          }
          GRPMATERIAL* shown = holder.shown();
          GRPMATERIAL* first = newFirst ? after : before;
          GRPMATERIAL* second = newFirst ? before : after;
          delete first;
          EXPECT_EQ(holder.shown(), shown == first ? nullptr : shown);
          EXPECT_EQ(holder.element->IsTransparent(), holder.shown() == before);
          delete second;
          EXPECT_EQ(holder.shown(), nullptr);
          EXPECT_FALSE(holder.element->IsTransparent());
          holder.end();
        }
  }
}
