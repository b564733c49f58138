// Links between scene-graph members with memory running out
// (tests/support/refusal.h): each request of a call that links two objects
// refused in turn (both forms of new and the malloc family). The call links
// both sides and answers true, or neither and answers false; then the
// user's own follow-up (deleting what it was told failed, then the owner,
// or the owner first) reads nothing freed (AddressSanitizer), and a retry
// with memory does what a call never refused does.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpenvironmentmappass.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpreflectionpass.h"
#include "graphics/grpscene.h"
#include "graphics/grpshadowpass.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/scenetest.h"
#include "tests/graphics/scenetools.h"
#include "tests/support/heapinuse.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// Counts the events it hears, asking for no memory; it may leave the
// subject when it hears one.
class COUNTER : public GRPOBSERVER
{
public:
  int heard = 0;
  int deleted = 0;
  bool leaves = false;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    heard++;
    deleted += event == GRPSUBJECT_EVENT_DELETED;
    if (leaves)
      Unsubscribe(subject);
    return true;
  }
  bool Watches(GRPSUBJECT* subject) { return GetSubjects()->Find(subject) >= 0; }
};

// The observer lists the subject, and the subject the observer.
bool Linked(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  return observer->GetSubjects()->Find(subject) >= 0 && subject->GetObservers()->Find(observer) >= 0;
}

// Neither lists the other.
bool Unlinked(GRPOBSERVER* observer, GRPSUBJECT* subject)
{
  return observer->GetSubjects()->Find(subject) < 0 && subject->GetObservers()->Find(observer) < 0;
}

// The call on objects made anew (made()), with each of its requests refused
// in turn, and once more when it asks for none; check() is given the
// objects and the call's answer (after the run that counts the requests
// too, with nothing refused).
template <typename MADE, typename CALL, typename CHECK>
void Sweep(MADE made, CALL call, CHECK check)
{
  uint64_t requests = 0;
  {
    auto objects = made();
    decltype(call(objects)) answer{};
    requests = CountRequests([&] { answer = call(objects); }, KINDS);
    check(objects, answer);
  }
  for (uint64_t n = 1; n <= requests + 1; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    auto objects = made();
    decltype(call(objects)) answer{};
    EXPECT_NO_THROW(answer = Refused(n, [&] { return call(objects); }, KINDS));
    check(objects, answer);
  }
}

typedef SCENETEST LINKREFUSAL;
} // namespace

// Two elements with meshes of their own, the one sharing the other's: it
// shares it and the two are linked both ways, or false and it keeps its own
// mesh, unlinked. Whichever goes first, the other's mesh is read, and no
// mesh is left.
TEST_F(LINKREFUSAL, ShareMeshLinksBothWaysOrNeither)
{
  for (bool ownerFirst : {true, false})
  {
    SCOPED_TRACE(ownerFirst ? "owner deleted first" : "sharer deleted first");
    const uint32_t meshes = GRPMESH::GetLiveCount();
    struct PAIR
    {
      GRPELEMENT* owner;
      GRPELEMENT* sharer;
      GRPMESH* own;
    };
    Sweep(
        [] {
          PAIR pair{new GRPELEMENT(), new GRPELEMENT(), SquareMesh(2.0f)};
          pair.owner->SetMesh(SquareMesh());
          pair.sharer->SetMesh(pair.own);
          return pair;
        },
        [](PAIR& pair) { return pair.sharer->ShareMesh(pair.owner); },
        [&](PAIR& pair, bool shared) {
          if (shared)
          {
            EXPECT_EQ(pair.sharer->GetMesh(), pair.owner->GetMesh());
            EXPECT_TRUE(pair.sharer->IsMeshShared());
            EXPECT_TRUE(Linked(pair.sharer, pair.owner));
            EXPECT_TRUE(Linked(pair.owner, pair.sharer));
          }
          else
          {
            EXPECT_EQ(pair.sharer->GetMesh(), pair.own);
            EXPECT_FALSE(pair.sharer->IsMeshShared());
            EXPECT_TRUE(Unlinked(pair.sharer, pair.owner));
            EXPECT_TRUE(Unlinked(pair.owner, pair.sharer));
            // Asked again with memory, it shares.
            EXPECT_TRUE(pair.sharer->ShareMesh(pair.owner));
            EXPECT_EQ(pair.sharer->GetMesh(), pair.owner->GetMesh());
          }
          GRPELEMENT* first = ownerFirst ? pair.owner : pair.sharer;
          GRPELEMENT* second = ownerFirst ? pair.sharer : pair.owner;
          const int32_t vertices = second->GetMesh()->GetVertexCount();
          delete first;
          EXPECT_EQ(second->GetMesh()->GetVertexCount(), vertices);
          delete second;
        });
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
  }
}

// An element added to a scene with its main pass (with no node, and with a
// node and twelve observers already): drawn by the main pass, listed and
// watched by the scene, on a node of the scene; or false and none of these,
// the element as it was. The element deleted first, then the scene; or the
// scene first (an element it holds goes with it).
TEST_F(LINKREFUSAL, SceneAddElementListsEverywhereOrNowhere)
{
  struct CASE
  {
    bool node;
    int observers;
  };
  for (const CASE& c : {CASE{false, 0}, CASE{true, 12}})
    for (bool elementFirst : {true, false})
    {
      SCOPED_TRACE(std::string(c.node ? "with a node and observers" : "without a node") +
                   (elementFirst ? ", element deleted first" : ", scene deleted first"));
      struct MADE
      {
        GRPSCENE* scene;
        GRPELEMENT* element;
        GRPNODE* node;
        uint32_t nodes;
        std::shared_ptr<std::vector<COUNTER>> counters;
      };
      Sweep(
          [&] {
            MADE made{new GRPSCENE(), new GRPELEMENT(), c.node ? new GRPNODE() : nullptr, 0,
                      std::make_shared<std::vector<COUNTER>>(c.observers)};
            EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS));
            made.element->SetMesh(SquareMesh());
            made.element->SetNode(made.node);
            for (COUNTER& counter : *made.counters)
              EXPECT_TRUE(counter.Subscribe(made.element));
            made.nodes = made.scene->GetNodes()->size;
            return made;
          },
          [](MADE& made) { return made.scene->AddElement(made.element); },
          [&](MADE& made, bool added) {
            GRPSCENE* scene = made.scene;
            GRPELEMENT* element = made.element;
            GRPPASS* pass = scene->GetMainPass();
            const bool listed = scene->GetElements()->Find(element) >= 0;
            const bool drawn = pass->GetDrawList()->Contains(element);
            if (added)
            {
              EXPECT_TRUE(listed && drawn && Linked(scene, element) && Linked(pass, element));
              EXPECT_NE(element->GetNode(), nullptr);
              EXPECT_EQ(scene->GetNodes()->Find(element->GetNode()) >= 0, !c.node);
            }
            else
            {
              EXPECT_FALSE(listed || drawn);
              EXPECT_TRUE(Unlinked(scene, element) && Unlinked(pass, element));
              EXPECT_EQ(element->GetNode(), made.node);
              EXPECT_EQ(scene->GetNodes()->size, made.nodes);
            }
            for (COUNTER& counter : *made.counters)
              EXPECT_TRUE(counter.Watches(element));
            if (added && elementFirst)
            {
              delete element;
              EXPECT_EQ(scene->GetElements()->Find(element), -1);
              EXPECT_FALSE(pass->GetDrawList()->Contains(element));
            }
            else if (!added && elementFirst)
              delete element;
            delete scene;
            if (!added && !elementFirst)
            {
              // Still whole: added to a scene with memory, it is drawn there.
              GRPSCENE again;
              EXPECT_TRUE(again.Init(GRPSCENE_INIT_MAINPASS));
              EXPECT_TRUE(again.AddElement(element));
              EXPECT_TRUE(again.GetMainPass()->GetDrawList()->Contains(element));
            }
            delete made.node;
          });
    }
}

// A node, a camera with an up node, and a light with an up node and a
// target, each added to an object (what the readers do), empty or with 40
// nodes (its list of subjects indexed): listed and watched, with the nodes
// it hangs from watched too; or std::bad_alloc (the readers' loads fail
// whole on it) and none of these. The member deleted first, then the
// object; or the object first (a member it lists goes with it, one it
// refused stays the caller's and is added again with memory).
TEST_F(LINKREFUSAL, ObjectListsAndWatchesAMemberOrNeither)
{
  enum KIND
  {
    NODE,
    CAMERA,
    LIGHT
  };
  struct MADE
  {
    GRPOBJECT* object;
    GRPNODE* member;
    GRPNODE* up;
    GRPNODE* target;
  };
  for (int before : {0, 40})
    for (KIND kind : {NODE, CAMERA, LIGHT})
      for (bool memberFirst : {true, false})
      {
        SCOPED_TRACE(std::string(kind == NODE ? "node" : kind == CAMERA ? "camera" : "light") +
                     (memberFirst ? ", member deleted first, " : ", object deleted first, ") +
                     std::to_string(before) + " nodes before");
        // The list the member goes into (its entries compared as nodes:
        // the member may be gone).
        auto listed = [kind](GRPOBJECT* object, GRPNODE* member) {
          auto in = [member](auto* list) {
            for (uint32_t i = 0; i < list->size; i++)
              if (static_cast<GRPNODE*>(list->data[i]) == member)
                return true;
            return false;
          };
          return kind == NODE     ? in(object->GetNodes())
                 : kind == CAMERA ? in(object->GetCameras())
                                  : in(object->GetLights());
        };
        auto add = [kind](GRPOBJECT* object, GRPNODE* member) {
          return kind == NODE     ? object->AddNode(member)
                 : kind == CAMERA ? object->AddCamera(static_cast<GRPCAMERA*>(member))
                                  : object->AddLight(static_cast<GRPLIGHT*>(member));
        };
        Sweep(
            [kind, before] {
              MADE made{new GRPOBJECT(), nullptr, new GRPNODE(), new GRPNODE()};
              for (int i = 0; i < before; i++)
                made.object->CreateNode();
              if (kind == NODE)
                made.member = new GRPNODE();
              else
              {
                GRPCAMERA* camera = kind == CAMERA ? new GRPCAMERA() : new GRPLIGHT();
                camera->SetUpNode(made.up);
                if (kind == LIGHT)
                  camera->SetTarget(made.target);
                made.member = camera;
              }
              return made;
            },
            [&](MADE& made) {
              try
              {
                return add(made.object, made.member);
              }
              catch (const std::bad_alloc&)
              {
                return false;
              }
            },
            [&](MADE& made, bool added) {
              GRPOBJECT* object = made.object;
              EXPECT_EQ(listed(object, made.member), added);
              EXPECT_TRUE(added ? Linked(object, made.member) : Unlinked(object, made.member));
              if (kind != NODE)
              {
                EXPECT_TRUE(added ? Linked(object, made.up) : Unlinked(object, made.up));
              }
              if (kind == LIGHT)
              {
                EXPECT_TRUE(added ? Linked(object, made.target) : Unlinked(object, made.target));
              }
              if (memberFirst)
              {
                delete made.member;
                EXPECT_FALSE(listed(object, made.member));
                delete object;
              }
              else
              {
                delete object;
                if (!added)
                {
                  GRPOBJECT again;
                  EXPECT_TRUE(add(&again, made.member));
                  EXPECT_TRUE(listed(&again, made.member) && Linked(&again, made.member));
                }
              }
              delete made.up;
              delete made.target;
            });
      }
}

// A scene making a pass (CreatePass adding it, and Init's main pass), the
// pass manager there before or made by the call: the pass listed and
// watched by the scene and the manager, or null with neither holding a new
// pass (Init goes on without a main pass). The pass deleted first,
// then the scene; or the scene first, its passes going with it; the call
// made again with memory gives the pass.
TEST_F(LINKREFUSAL, SceneMakesAPassListedAndWatchedOrNull)
{
  struct MADE
  {
    GRPSCENE* scene;
    uint32_t made;
  };
  // Whether the scene lists no pass, and the manager none it did not.
  auto none = [](MADE& made) {
    GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
    return !made.scene->GetPasses()->first && !made.scene->GetMainPass() &&
           (!manager || manager->GetCount() == made.made);
  };
  for (bool init : {false, true})
    for (bool managerBefore : {true, false})
      for (bool passFirst : {true, false})
      {
        SCOPED_TRACE(std::string(init ? "Init's main pass" : "CreatePass") +
                     (managerBefore ? ", manager there before" : ", manager made by the call") +
                     (passFirst ? ", pass deleted first" : ", scene deleted first"));
        auto call = [init](MADE& made) {
          if (!init)
            return made.scene->CreatePass("main", 5, true);
          EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS));
          return made.scene->GetMainPass();
        };
        Sweep(
            [managerBefore] {
              if (managerBefore)
                GRPPASSMANAGER::GetInstance();
              else
                GRPPASSMANAGER::DelInstance();
              return MADE{new GRPSCENE(), managerBefore ? GRPPASSMANAGER::GetInstance()->GetCount() : 0};
            },
            call,
            [&](MADE& made, GRPPASS* pass) {
              GRPSCENE* scene = made.scene;
              GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance();
              if (pass)
              {
                EXPECT_TRUE(scene->GetPasses()->Contains(pass));
                EXPECT_TRUE(Linked(scene, pass));
                EXPECT_TRUE(Linked(manager, pass));
                EXPECT_EQ(manager->GetCount(), made.made + 1);
                if (init)
                {
                  EXPECT_EQ(scene->GetMainPass(), pass);
                }
              }
              else
              {
                EXPECT_TRUE(none(made));
                pass = call(made);
                EXPECT_NE(pass, nullptr);
              }
              if (passFirst && pass)
              {
                delete pass;
                EXPECT_FALSE(scene->GetPasses()->Contains(pass));
                EXPECT_TRUE(none(made));
              }
              delete scene;
              EXPECT_EQ(GRPPASSMANAGER::GetInstance()->GetCount(), made.made);
            });
      }
}

namespace
{
// After an add: the object deleted first, then the scene; or the scene
// first (an object it lists goes with it, one it refused is added to a
// scene again with memory and checked).
template <typename CHECK>
void DeleteAfterAdd(GRPSCENE* scene, GRPOBJECT* object, bool added, bool objectFirst, CHECK check)
{
  if (objectFirst)
  {
    delete object;
    EXPECT_EQ(scene->GetObjects()->Find(object), -1);
    delete scene;
    return;
  }
  delete scene;
  if (added)
    return;
  GRPSCENE again;
  EXPECT_TRUE(again.Init(GRPSCENE_INIT_MAINPASS));
  EXPECT_TRUE(again.AddObject(object));
  check(&again, object);
}
} // namespace

// An object with nodes, a camera, a light and an element added to a scene
// with its main pass: the scene lists the object and watches it, or false
// and neither. The object deleted first, then the scene; or the scene
// first (an object it lists goes with it, one it refused is added to a
// scene again with memory).
TEST_F(LINKREFUSAL, SceneAddObjectListsAndWatchesItOrNeither)
{
  struct MADE
  {
    GRPSCENE* scene;
    GRPOBJECT* object;
  };
  for (bool objectFirst : {true, false})
  {
    SCOPED_TRACE(objectFirst ? "object deleted first" : "scene deleted first");
    Sweep(
        [] {
          MADE made{new GRPSCENE(), new GRPOBJECT()};
          EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS));
          made.object->CreateNode();
          made.object->CreateNode();
          made.object->CreateCamera();
          made.object->CreateLight();
          made.object->CreateElement();
          GRPELEMENT* element = new GRPELEMENT();
          element->SetMesh(SquareMesh());
          EXPECT_TRUE(made.object->AddElement(element));
          return made;
        },
        [](MADE& made) { return made.scene->AddObject(made.object); },
        [&](MADE& made, bool added) {
          GRPSCENE* scene = made.scene;
          GRPOBJECT* object = made.object;
          const bool listed = scene->GetObjects()->Find(object) >= 0;
          EXPECT_EQ(listed, added);
          EXPECT_TRUE(added ? Linked(scene, object) : Unlinked(scene, object));
          DeleteAfterAdd(scene, object, added, objectFirst,
                         [](GRPSCENE* again, GRPOBJECT* o) { EXPECT_TRUE(Linked(again, o)); });
        });
  }
}

// A pass given a camera: it watches the camera and takes it, or keeps the
// one before; the camera it was given deleted next, the pass has none of
// it.
TEST_F(LINKREFUSAL, PassSetCameraWatchesWhatItTakes)
{
  struct MADE
  {
    GRPSCENE* scene;
    GRPCAMERA* before;
    GRPCAMERA* camera;
  };
  Sweep(
      [] {
        MADE made{new GRPSCENE(), new GRPCAMERA(), new GRPCAMERA()};
        EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS));
        EXPECT_TRUE(made.scene->GetMainPass()->SetCamera(made.before));
        return made;
      },
      [](MADE& made) { return made.scene->GetMainPass()->SetCamera(made.camera); },
      [](MADE& made, bool set) {
        GRPPASS* pass = made.scene->GetMainPass();
        EXPECT_EQ(pass->GetOwnCamera(), set ? made.camera : made.before);
        EXPECT_TRUE(set ? Linked(pass, made.camera) : Unlinked(pass, made.camera));
        delete made.camera;
        EXPECT_NE(pass->GetOwnCamera(), made.camera);
        delete made.before;
        EXPECT_EQ(pass->GetOwnCamera(), nullptr);
        delete made.scene;
      });
}

// An environment pass given its target node and a shadow pass its light
// (watched by 3 or 12 others): the pass watches what it takes, or keeps the
// one it had. The node given
// deleted next, the pass has none of it.
TEST_F(LINKREFUSAL, PassesTakeTheNodeTheyFollowOnlyWatched)
{
  for (int observers : {3, 12})
    for (bool shadow : {false, true})
    {
      SCOPED_TRACE(std::string(shadow ? "shadow pass's light" : "environment pass's target node") + ", " +
                   std::to_string(observers) + " observers");
      struct MADE
      {
        GRPPASS* pass;
        GRPNODE* before;
        GRPNODE* node;
        std::shared_ptr<std::vector<COUNTER>> counters;
      };
      // The node the pass follows, set or read.
      auto set = [shadow](GRPPASS* pass, GRPNODE* node) {
        if (shadow)
          static_cast<GRPSHADOWPASS*>(pass)->SetLight(static_cast<GRPLIGHT*>(node));
        else
          static_cast<GRPENVIRONMENTMAPPASS*>(pass)->SetTargetNode(node);
      };
      auto followed = [shadow](GRPPASS* pass) -> GRPNODE* {
        if (shadow)
          return static_cast<GRPSHADOWPASS*>(pass)->GetLight();
        return static_cast<GRPENVIRONMENTMAPPASS*>(pass)->GetTargetNode();
      };
      Sweep(
          [&, observers] {
            GRPPASS* pass = GRPPASSMANAGER::GetInstance()->CreatePass(shadow ? "shadows" : "environment", 50);
            MADE made{pass, shadow ? new GRPLIGHT() : new GRPNODE(), shadow ? new GRPLIGHT() : new GRPNODE(),
                      std::make_shared<std::vector<COUNTER>>(observers)};
            // Its list of observers full: watching it asks for memory.
            for (COUNTER& counter : *made.counters)
              EXPECT_TRUE(counter.Subscribe(made.node));
            set(pass, made.before);
            EXPECT_EQ(followed(pass), made.before);
            return made;
          },
          [&](MADE& made) {
            set(made.pass, made.node);
            return followed(made.pass) == made.node;
          },
          [&](MADE& made, bool taken) {
            EXPECT_EQ(followed(made.pass), taken ? made.node : made.before);
            EXPECT_TRUE(taken ? Linked(made.pass, made.node) : Unlinked(made.pass, made.node));
            delete made.node;
            EXPECT_NE(followed(made.pass), made.node);
            delete made.before;
            EXPECT_EQ(followed(made.pass), nullptr);
            delete made.pass;
          });
    }
}

// An element watched by more observers than a broadcast copies on the
// stack (9, 30 and 100, the last list indexed): notified, then deleted,
// with each request refused in turn. Each observer hears the event once
// and event 2 once, and is left watching nothing.
TEST_F(LINKREFUSAL, AWidelyWatchedElementIsNotifiedAndGoesWithoutMemory)
{
  for (int observers : {9, 30, 100})
  {
    SCOPED_TRACE(std::to_string(observers) + " observers");
    struct MADE
    {
      GRPELEMENT* element;
      std::shared_ptr<std::vector<COUNTER>> counters;
    };
    Sweep(
        [observers] {
          MADE made{new GRPELEMENT(), std::make_shared<std::vector<COUNTER>>(observers)};
          for (COUNTER& counter : *made.counters)
            EXPECT_TRUE(counter.Subscribe(made.element));
          return made;
        },
        [](MADE& made) {
          const bool told = static_cast<GRPSUBJECT*>(made.element)->Notify(5);
          delete made.element;
          return told;
        },
        [](MADE& made, bool told) {
          EXPECT_TRUE(told);
          for (COUNTER& counter : *made.counters)
          {
            EXPECT_EQ(counter.heard, 2);
            EXPECT_EQ(counter.deleted, 1);
            EXPECT_FALSE(counter.Watches(made.element));
          }
        });
  }
}

// A list grown behind the subject's back (through GetObservers) has no
// room kept for its copy: with that refused, the list is walked as it
// stands, and an observer that leaves as it hears the event makes none of
// the others miss it or hear it twice.
TEST_F(LINKREFUSAL, AListGrownFromOutsideIsNotifiedWithoutMemory)
{
  GRPELEMENT element;
  std::vector<COUNTER> counters(20);
  for (size_t i = 0; i < counters.size(); i++)
  {
    counters[i].leaves = i % 3 == 0;
    element.GetObservers()->Add(&counters[i]);
  }
  bool told = false;
  EXPECT_NO_THROW(told = Refused(1, [&] { return static_cast<GRPSUBJECT&>(element).Notify(5); }, KINDS));
  EXPECT_TRUE(told);
  for (size_t i = 0; i < counters.size(); i++)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(counters[i].heard, 1);
    EXPECT_EQ(element.GetObservers()->Find(&counters[i]) >= 0, !counters[i].leaves);
  }
  element.GetObservers()->Resize(0);
}

// A mirror sorting the main pass's elements (a reflective one and another,
// each watched by 12 others): an element it lists it watches, so that the
// element deleted next leaves its lists; one it could not watch it does not
// list. The scene deleted last.
TEST_F(LINKREFUSAL, MirrorListsOnlyTheElementsItWatches)
{
  struct MADE
  {
    GRPSCENE* scene;
    GRPREFLECTIONPASS* mirror;
    GRPELEMENT* elements[2];
    std::shared_ptr<std::vector<COUNTER>> counters;
  };
  Sweep(
      [] {
        MADE made{new GRPSCENE(), nullptr, {new GRPELEMENT(), new GRPELEMENT()},
                  std::make_shared<std::vector<COUNTER>>(12)};
        EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS));
        made.mirror = dynamic_cast<GRPREFLECTIONPASS*>(made.scene->CreatePass("reflection", 0, true));
        EXPECT_NE(made.mirror, nullptr);
        made.elements[0]->SetReflective(true);
        for (GRPELEMENT* element : made.elements)
        {
          element->SetMesh(SquareMesh());
          for (COUNTER& counter : *made.counters)
            EXPECT_TRUE(counter.Subscribe(element));
          EXPECT_TRUE(made.scene->AddElement(element));
        }
        return made;
      },
      [](MADE& made) {
        made.mirror->SortDrawables();
        return true;
      },
      [](MADE& made, bool) {
        GRPREFLECTIONPASS* mirror = made.mirror;
        auto listed = [mirror](GRPELEMENT* element) {
          return mirror->GetReflectiveList()->Contains(element) || mirror->GetReflectedList()->Contains(element);
        };
        for (GRPELEMENT* element : made.elements)
          EXPECT_TRUE(listed(element) ? Linked(mirror, element) : Unlinked(mirror, element));
        for (GRPELEMENT* element : made.elements)
        {
          delete element;
          EXPECT_FALSE(listed(element));
        }
        delete made.scene;
      });
}

// An owner whose mesh two others share (as texts share a font's glyphs),
// deleted: the first sharer inherits the mesh and the other shares it from
// that one, asking for no memory; both still read it, whichever goes
// first next, and no mesh is left.
TEST_F(LINKREFUSAL, DeletingTheOwnerOfASharedMeshHandsItOn)
{
  for (bool firstFirst : {true, false})
  {
    SCOPED_TRACE(firstFirst ? "heir deleted first" : "other sharer deleted first");
    const uint32_t meshes = GRPMESH::GetLiveCount();
    struct MADE
    {
      GRPELEMENT* owner;
      GRPELEMENT* sharers[2];
      GRPMESH* mesh;
      int32_t vertices;
    };
    Sweep(
        [] {
          MADE made{new GRPELEMENT(), {new GRPELEMENT(), new GRPELEMENT()}, SquareMesh(), 0};
          made.owner->SetMesh(made.mesh);
          made.vertices = made.mesh->GetVertexCount();
          for (GRPELEMENT* sharer : made.sharers)
            EXPECT_TRUE(sharer->ShareMesh(made.owner));
          return made;
        },
        [](MADE& made) {
          delete made.owner;
          return true;
        },
        [&](MADE& made, bool) {
          GRPELEMENT* heir = made.sharers[0];
          GRPELEMENT* other = made.sharers[1];
          EXPECT_EQ(heir->GetMesh(), made.mesh);
          EXPECT_FALSE(heir->IsMeshShared());
          EXPECT_EQ(other->GetMesh(), made.mesh);
          EXPECT_TRUE(other->IsMeshShared());
          EXPECT_TRUE(Linked(other, heir));
          EXPECT_TRUE(Linked(heir, other));
          GRPELEMENT* first = firstFirst ? heir : other;
          GRPELEMENT* second = firstFirst ? other : heir;
          delete first;
          ASSERT_NE(second->GetMesh(), nullptr);
          EXPECT_EQ(second->GetMesh()->GetVertexCount(), made.vertices);
          delete second;
        });
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
  }
}

// A scene with its passes given an object of 3 nodes, 2 elements, a
// camera (its current one) and two lights: the object and every member
// listed (the elements drawn, the camera current), or false with one line
// and none of them, the scene as it was. The object deleted first, then the
// scene; or the scene first (an object it refused is added to a scene again
// with memory, whole).
TEST_F(LINKREFUSAL, SceneAddObjectAddsEveryMemberOrNone)
{
  struct MADE
  {
    GRPSCENE* scene;
    GRPOBJECT* object;
    std::shared_ptr<LOGCAPTURE> log;
    uint32_t nodes, cameras, lights;
    GRPCAMERA* current;
  };
  // Every member where it goes in the scene, or none of them anywhere.
  auto members = [](GRPSCENE* scene, GRPOBJECT* object, bool in) {
    GRPPASS* pass = scene->GetMainPass();
    EXPECT_EQ(scene->GetObjects()->Find(object) >= 0, in);
    EXPECT_TRUE(in ? Linked(scene, object) : Unlinked(scene, object));
    for (uint32_t i = 0; i < object->GetNodes()->size; i++)
    {
      EXPECT_EQ(scene->GetNodes()->Find(object->GetNodes()->data[i]) >= 0, in) << "node " << i;
    }
    for (uint32_t i = 0; i < object->GetElements()->size; i++)
    {
      EXPECT_EQ(pass->GetDrawList()->Contains(object->GetElements()->data[i]), in) << "element " << i;
    }
    for (uint32_t i = 0; i < object->GetLights()->size; i++)
    {
      EXPECT_EQ(scene->GetLights()->Find(object->GetLights()->data[i]) >= 0, in) << "light " << i;
    }
    GRPCAMERA* camera = object->GetCameras()->data[0];
    EXPECT_EQ(scene->GetCameras()->Find(camera) >= 0, in);
    EXPECT_EQ(scene->GetCurrentCamera() == camera, in);
  };
  for (bool objectFirst : {true, false})
  {
    SCOPED_TRACE(objectFirst ? "object deleted first" : "scene deleted first");
    Sweep(
        [] {
          MADE made{new GRPSCENE(), new GRPOBJECT(), std::make_shared<LOGCAPTURE>(), 0, 0, 0, nullptr};
          EXPECT_TRUE(made.scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
          EXPECT_NE(made.scene->CreatePass("reflection", 0, true), nullptr);
          for (int i = 0; i < 3; i++)
            made.object->CreateNode();
          made.object->CreateCamera();
          made.object->SetCurrentCamera(0);
          made.object->CreateLight();
          made.object->CreateLight();
          for (int i = 0; i < 2; i++)
          {
            GRPELEMENT* element = new GRPELEMENT();
            element->SetMesh(SquareMesh());
            EXPECT_TRUE(made.object->AddElement(element));
          }
          made.nodes = made.scene->GetNodes()->size;
          made.cameras = made.scene->GetCameras()->size;
          made.lights = made.scene->GetLights()->size;
          made.current = made.scene->GetCurrentCamera();
          return made;
        },
        [](MADE& made) { return made.scene->AddObject(made.object); },
        [&](MADE& made, bool added) {
          GRPSCENE* scene = made.scene;
          GRPOBJECT* object = made.object;
          members(scene, object, added);
          EXPECT_EQ(made.log->GetLines().size(), added ? 0u : 1u);
          if (!added)
          {
            EXPECT_EQ(scene->GetNodes()->size, made.nodes);
            EXPECT_EQ(scene->GetCameras()->size, made.cameras);
            EXPECT_EQ(scene->GetLights()->size, made.lights);
            EXPECT_EQ(scene->GetCurrentCamera(), made.current);
          }
          DeleteAfterAdd(scene, object, added, objectFirst,
                         [&](GRPSCENE* again, GRPOBJECT* o) { members(again, o, true); });
        });
  }
}

// A scene making a pass it cannot list says so in one line.
TEST_F(LINKREFUSAL, SceneCreatePassRefusedSaysSo)
{
  struct MADE
  {
    GRPSCENE* scene;
    std::shared_ptr<LOGCAPTURE> log;
  };
  Sweep([] { return MADE{new GRPSCENE(), std::make_shared<LOGCAPTURE>()}; },
        [](MADE& made) { return made.scene->CreatePass("main", 5, true); },
        [](MADE& made, GRPPASS* pass) {
          EXPECT_EQ(made.log->GetLines().size(), pass ? 0u : 1u);
          delete made.scene;
        });
}

// The reflection pass made with each request refused: whole, or
// std::bad_alloc with nothing left behind.
TEST_F(LINKREFUSAL, ReflectionPassMadeWholeOrNothingLeft)
{
  delete new GRPREFLECTIONPASS();
  const uint64_t requests = CountRequests([] { delete new GRPREFLECTIONPASS(); }, KINDS);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    const double before = HeapBytesInUse();
    GRPREFLECTIONPASS* pass = nullptr;
    try
    {
      pass = Refused(n, [] { return new GRPREFLECTIONPASS(); }, KINDS);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (pass)
    {
      EXPECT_NE(pass->GetReflectiveList(), nullptr);
      EXPECT_NE(pass->GetReflectedList(), nullptr);
      delete pass;
    }
    EXPECT_EQ(HeapBytesInUse(), before);
  }
}

// An element merging one that shares another's mesh: the merged mesh holds
// both and the sharer keeps its shared mesh, or false and the element's mesh
// as it was; nothing thrown, and the owner still goes with its mesh.
TEST_F(LINKREFUSAL, MergingASharerMergesWholeOrLeavesTheMeshAsItWas)
{
  const uint32_t meshes = GRPMESH::GetLiveCount();
  struct MADE
  {
    GRPELEMENT* merging;
    GRPELEMENT* owner;
    GRPELEMENT* sharer;
    int32_t own;
    int32_t shared;
  };
  Sweep(
      [] {
        MADE made{new GRPELEMENT(), new GRPELEMENT(), new GRPELEMENT(), 0, 0};
        made.merging->SetMesh(SquareMesh());
        made.owner->SetMesh(SquareMesh(2.0f));
        EXPECT_TRUE(made.sharer->ShareMesh(made.owner));
        made.own = made.merging->GetMesh()->GetVertexCount();
        made.shared = made.owner->GetMesh()->GetVertexCount();
        return made;
      },
      [](MADE& made) { return made.merging->Merge(made.sharer); },
      [&](MADE& made, bool merged) {
        EXPECT_EQ(made.merging->GetMesh()->GetVertexCount(), merged ? made.own + made.shared : made.own);
        EXPECT_EQ(made.sharer->GetMesh(), made.owner->GetMesh());
        EXPECT_EQ(made.owner->GetMesh()->GetVertexCount(), made.shared);
        delete made.owner;
        delete made.sharer;
        delete made.merging;
      });
  EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
}

// A node under P1 given P2 (watched by 7 to 9 others, the node itself
// watching none or 40 subjects, its list indexed), free nodes or nodes of
// two scenes: true and under P2, or false and still under P1, counted and
// watched by the one it hangs on only; it follows that parent when the
// parent moves. The node deleted first, then the parents; or the parents
// (their scenes) first, the node then hanging on nothing.
TEST_F(LINKREFUSAL, SetParentMovesTheNodeOrLeavesItUnderItsParent)
{
  struct CASE
  {
    int watchers;
    int watched;
    bool scenes;
  };
  for (const CASE& c : {CASE{7, 0, false}, CASE{8, 40, false}, CASE{9, 0, true}, CASE{8, 40, true}})
    for (bool childFirst : {true, false})
    {
      SCOPED_TRACE(std::to_string(c.watchers) + " watchers of the new parent, " + std::to_string(c.watched) +
                   " subjects watched, " + (c.scenes ? "two scenes" : "free nodes") +
                   (childFirst ? ", child deleted first" : ", parents deleted first"));
      struct MADE
      {
        GRPSCENE* scenes[2];
        GRPNODE* p1;
        GRPNODE* p2;
        GRPNODE* child;
        std::shared_ptr<std::vector<COUNTER>> counters;
        std::shared_ptr<std::vector<GRPNODE>> subjects;
      };
      // The child's world position after its parent moves.
      auto followed = [](GRPNODE* parent, GRPNODE* child) {
        parent->SetPosition(5.0f, 0.0f, 0.0f);
        parent->Update();
        child->Update();
        child->UpdateWorldMatrix();
        GRPVECTOR at = child->GetWorldPosition();
        return at.x == 5.0f && at.y == 1.0f && at.z == 0.0f;
      };
      auto hangs = [](GRPNODE* child, GRPNODE* on, GRPNODE* off) {
        EXPECT_EQ(child->GetAttachedTo(), on);
        EXPECT_EQ(on->GetChildCount(), 1);
        EXPECT_EQ(off->GetChildCount(), 0);
        EXPECT_TRUE(Linked(child, on));
        EXPECT_TRUE(Unlinked(child, off));
      };
      Sweep(
          [&] {
            MADE made{{nullptr, nullptr},
                      nullptr,
                      nullptr,
                      nullptr,
                      std::make_shared<std::vector<COUNTER>>(c.watchers),
                      std::make_shared<std::vector<GRPNODE>>(c.watched)};
            if (c.scenes)
            {
              made.scenes[0] = new GRPSCENE();
              made.scenes[1] = new GRPSCENE();
              made.p1 = made.scenes[0]->CreateNode();
              made.p2 = made.scenes[1]->CreateNode();
              made.child = made.scenes[0]->CreateNode();
            }
            else
            {
              made.p1 = new GRPNODE();
              made.p2 = new GRPNODE();
              made.child = new GRPNODE();
            }
            made.child->SetPosition(0.0f, 1.0f, 0.0f);
            for (GRPNODE& subject : *made.subjects)
              EXPECT_TRUE(made.child->Subscribe(&subject));
            made.child->IndexSubjectsWhenLong();
            EXPECT_TRUE(made.child->SetParent(made.p1));
            for (COUNTER& counter : *made.counters)
              EXPECT_TRUE(counter.Subscribe(made.p2));
            return made;
          },
          [](MADE& made) { return made.child->SetParent(made.p2); },
          [&](MADE& made, bool moved) {
            if (moved)
              hangs(made.child, made.p2, made.p1);
            else
            {
              hangs(made.child, made.p1, made.p2);
              EXPECT_TRUE(followed(made.p1, made.child));
              // Asked again with memory, it moves.
              EXPECT_TRUE(made.child->SetParent(made.p2));
              hangs(made.child, made.p2, made.p1);
            }
            EXPECT_TRUE(followed(made.p2, made.child));
            for (const COUNTER& counter : *made.counters)
              EXPECT_EQ(counter.heard, 0);
            if (c.scenes)
            {
              // The child's scene is the old parent's.
              delete made.scenes[childFirst ? 0 : 1];
              if (!childFirst)
              {
                EXPECT_EQ(made.child->GetAttachedTo(), nullptr);
              }
              delete made.scenes[childFirst ? 1 : 0];
              return;
            }
            if (childFirst)
              delete made.child;
            delete made.p1;
            delete made.p2;
            if (!childFirst)
            {
              EXPECT_EQ(made.child->GetAttachedTo(), nullptr);
              delete made.child;
            }
          });
    }
}

// An object of three elements on nodes under its root (the last sharing the
// first's mesh), merged: one element holding every vertex on the first
// node, still under the root; or false and the three drawn where they were,
// merged whole when asked again with memory. No mesh is left.
TEST_F(LINKREFUSAL, MergeAllElementsMergesWholeOrLeavesTheElements)
{
  const uint32_t meshes = GRPMESH::GetLiveCount();
  const float sizes[] = {1.0f, 2.0f, 3.0f};
  const int32_t square = std::unique_ptr<GRPMESH>(SquareMesh())->GetVertexCount();
  // The x of each element's first vertex in the object (the last one's mesh
  // is the owner's, of size 1).
  float drawn[3];
  for (int i = 0; i < 3; i++)
    drawn[i] = sizes[i] + std::unique_ptr<GRPMESH>(SquareMesh(i < 2 ? sizes[i] : 1.0f))->GetVertexData()[0];
  struct MADE
  {
    GRPOBJECT* object;
    GRPELEMENT* owner;
  };
  Sweep(
      [&] {
        MADE made{new GRPOBJECT(), SquareElement(nullptr)};
        GRPOBJECT* object = made.object;
        object->SetRootNode(object->CreateNode());
        for (int i = 0; i < 3; i++)
        {
          GRPNODE* node = object->CreateNode();
          EXPECT_TRUE(node->SetParent(object->GetRootNode()));
          node->SetPosition(sizes[i], 0.0f, 0.0f);
          GRPELEMENT* element = i < 2 ? SquareElement(node, sizes[i]) : new GRPELEMENT();
          if (i == 2)
          {
            EXPECT_TRUE(element->ShareMesh(made.owner));
            element->SetNode(node);
          }
          EXPECT_TRUE(object->AddElement(element));
        }
        return made;
      },
      [](MADE& made) { return made.object->MergeAllElements(); },
      [&](MADE& made, bool merged) {
        GRPOBJECT* object = made.object;
        KVECTOR<GRPELEMENT*>* list = object->GetElements();
        if (!merged)
        {
          ASSERT_EQ(list->size, 3u);
          for (uint32_t i = 0; i < list->size; i++)
          {
            // Drawn where it was: its position, or that baked into its
            // vertices.
            GRPMESH* mesh = list->data[i]->GetMesh();
            EXPECT_EQ(mesh->GetVertexCount(), square) << i;
            EXPECT_EQ(list->data[i]->GetNode()->GetPosition()->x + mesh->GetVertexData()[0], drawn[i]) << i;
          }
          EXPECT_TRUE(object->MergeAllElements());
        }
        ASSERT_EQ(list->size, 1u);
        EXPECT_EQ(list->data[0]->GetMesh()->GetVertexCount(), 3 * square);
        EXPECT_EQ(list->data[0]->GetNode()->GetAttachedTo(), object->GetRootNode());
        delete object;
        delete made.owner;
      });
  EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
}

// A directional light with a target (hung on a node of its own) and an up
// node copied into a point light: the copy takes both and hangs them on
// itself, or answers false with one line and the copy, the target and the
// up node as they were. Then the nodes and the lights go in either order.
TEST_F(LINKREFUSAL, LightCopyTakesItsNodesWholeOrNone)
{
  for (bool nodesFirst : {true, false})
  {
    SCOPED_TRACE(nodesFirst ? "nodes deleted first" : "lights deleted first");
    struct LIGHTS
    {
      GRPLIGHT* source;
      GRPLIGHT* copy;
      GRPNODE* holder;
      GRPNODE* target;
      GRPNODE* up;
      std::shared_ptr<LOGCAPTURE> log;
    };
    Sweep(
        [] {
          LIGHTS made{new GRPLIGHT(), new GRPLIGHT(), new GRPNODE(), new GRPNODE(), new GRPNODE(), nullptr};
          made.source->SetType(GRPLIGHT_TYPE_DIRECTIONAL);
          made.source->SetTarget(made.target);
          made.source->SetUpNode(made.up);
          EXPECT_TRUE(made.target->SetParent(made.holder));
          made.log = std::make_shared<LOGCAPTURE>();
          return made;
        },
        [](LIGHTS& made) { return made.copy->CopyFrom(made.source); },
        [&](LIGHTS& made, bool copied) {
          EXPECT_EQ(made.log->GetLines().size(), copied ? 0u : 1u);
          made.log.reset();
          if (!copied)
          {
            EXPECT_EQ(made.copy->GetType(), GRPLIGHT_TYPE_POINT);
            EXPECT_EQ(made.copy->GetTarget(), nullptr);
            EXPECT_EQ(made.copy->GetUpNode(), nullptr);
            EXPECT_EQ(made.target->GetAttachedTo(), made.holder);
            EXPECT_EQ(made.up->GetAttachedTo(), nullptr);
            EXPECT_EQ(made.copy->GetChildCount(), 0);
            // Asked again with memory, it copies.
            EXPECT_TRUE(made.copy->CopyFrom(made.source));
          }
          EXPECT_EQ(made.copy->GetType(), GRPLIGHT_TYPE_DIRECTIONAL);
          EXPECT_EQ(made.copy->GetTarget(), made.target);
          EXPECT_EQ(made.copy->GetUpNode(), made.up);
          EXPECT_EQ(made.target->GetAttachedTo(), made.copy);
          EXPECT_EQ(made.up->GetAttachedTo(), made.copy);
          EXPECT_EQ(made.copy->GetChildCount(), 2);
          EXPECT_EQ(made.holder->GetChildCount(), 0);
          if (nodesFirst)
          {
            delete made.target;
            delete made.up;
            EXPECT_EQ(made.copy->GetTarget(), nullptr);
          }
          delete made.copy;
          delete made.source;
          delete made.holder;
          if (!nodesFirst)
          {
            EXPECT_EQ(made.target->GetAttachedTo(), nullptr);
            delete made.target;
            delete made.up;
          }
        });
  }
}
