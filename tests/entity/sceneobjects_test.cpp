// Objects held by scenes: one that goes leaves every scene that holds it,
// with its cameras, whichever goes first (run under the sanitizers, a
// dangling entry shows as a use after free).
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

using MOPRA::CAMERA;
using MOPRA::OBJECT;
using MOPRA::SCENE;

namespace
{
// Watches without asking for memory when told.
class WATCHER : public GRPOBSERVER
{
public:
  bool Notify(int, GRPSUBJECT*) override { return true; }
};

OBJECT* Named(const char* name, bool withCamera)
{
  OBJECT* object = new OBJECT();
  object->SetName(name);
  if (withCamera)
    object->GetCameras()->Add(new CAMERA());
  return object;
}
} // namespace

TEST(SceneObjects, AnObjectThatGoesLeavesEveryScene)
{
  for (bool sceneFirst : {false, true})
  {
    SCOPED_TRACE(sceneFirst ? "a scene goes first" : "the object goes first");
    SCENE* first = new SCENE();
    SCENE* second = new SCENE();
    OBJECT* box = Named("box", true);
    OBJECT* other = Named("other", false);
    first->Add(box);
    first->Add(other);
    first->Add(box);
    second->Add(box);
    EXPECT_EQ(first->GetCameras()->size, 2u);
    if (sceneFirst)
    {
      delete first;
      delete box;
      EXPECT_EQ(second->FindObject("box"), nullptr);
      EXPECT_EQ(second->GetObjects()->size, 0u);
      EXPECT_EQ(second->GetCameras()->size, 0u);
      delete second;
    }
    else
    {
      delete box;
      for (SCENE* scene : {first, second})
      {
        EXPECT_EQ(scene->FindObject("box"), nullptr);
        EXPECT_EQ(scene->GetCameras()->size, 0u);
      }
      EXPECT_EQ(first->FindObject("other"), other);
      EXPECT_EQ(first->GetObjects()->size, 1u);
      delete second;
      delete first;
    }
    delete other;
    EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
  }
}

TEST(SceneObjects, ARemovedObjectStaysAliveAndNoLongerTellsTheScene)
{
  SCENE scene;
  OBJECT* box = Named("box", true);
  scene.Add(box);
  scene.SetCurrentCamera(box->GetCameras()->data[0]);
  scene.Remove(box);
  EXPECT_EQ(scene.FindObject("box"), nullptr);
  EXPECT_EQ(scene.GetCameras()->size, 0u);
  EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
  EXPECT_EQ(box->GetName(), "box");
  scene.Remove(box); // no longer held: nothing
  scene.Remove(nullptr);
  delete box;
  EXPECT_EQ(scene.GetObjects()->size, 0u);
  EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
}

// An object with a camera and a light (its subject watched by 12 others, so
// that one more watcher asks for memory) added with each request of the
// call refused in turn: the scene lists and watches the object, lists its
// camera and takes its light; or one line, and none of these, the object as
// it was. The object deleted next, then the scene; or the scene first, and
// the object added again with memory.
TEST(SceneObjects, AddTakesTheWholeObjectOrNothing)
{
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  // The lights' nodes are the registry's: deleted at the end.
  const uint32_t nodes = MOPRA::NODE::GetRegisteredCount();
  std::vector<WATCHER> watchers(12);
  auto made = [&] {
    OBJECT* object = Named("box", true);
    object->GetLights()->Add(new MOPRA::LIGHT());
    for (WATCHER& watcher : watchers)
      EXPECT_TRUE(watcher.Subscribe(object->GetSubject()));
    return object;
  };
  uint64_t requests = 0;
  {
    SCENE scene;
    OBJECT* object = made();
    requests = CountRequests([&] { scene.Add(object); }, kinds);
    delete object;
  }
  ASSERT_GT(requests, 3u);
  for (bool objectFirst : {true, false})
    for (uint64_t n = 1; n <= requests + 1; n++)
    {
      SCOPED_TRACE(std::string(objectFirst ? "object deleted first, " : "scene deleted first, ") + "request " +
                   std::to_string(n) + " of " + std::to_string(requests));
      SCENE* scene = new SCENE();
      OBJECT* object = made();
      CAMERA* camera = object->GetCameras()->data[0];
      MOPRA::LIGHT* light = object->GetLights()->data[0];
      LOGCAPTURE log;
      EXPECT_NO_THROW(Refused(n, [&] { scene->Add(object); }, kinds));
      const bool added = scene->GetObjects()->Find(object) >= 0;
      const bool watched = scene->GetSubjects()->Find(object->GetSubject()) >= 0;
      const bool watches = object->GetSubject()->GetObservers()->Find(scene) >= 0;
      EXPECT_EQ(watched, added);
      EXPECT_EQ(watches, added);
      EXPECT_EQ(scene->GetCameras()->Find(camera) >= 0, added);
      EXPECT_EQ(scene->GetLights()->Find(light) >= 0, added);
      EXPECT_EQ(object->GetLights()->Find(light) >= 0, !added);
      EXPECT_EQ(log.GetLines().size(), added ? 0u : 1u);
      EXPECT_EQ(CAMERA::GetCurrent() == camera, added);
      if (objectFirst)
      {
        delete object;
        EXPECT_EQ(scene->GetObjects()->size, 0u);
        EXPECT_EQ(scene->GetCameras()->size, 0u);
        delete scene;
      }
      else
      {
        delete scene;
        if (!added)
        {
          SCENE again;
          again.Add(object);
          EXPECT_EQ(again.FindObject("box"), object);
          EXPECT_EQ(again.GetLights()->Find(light), 0);
        }
        delete object;
      }
      EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
    }
  MOPRA::NODE::DeleteFrom(nodes);
}

// Clear deletes, once each, what the scene holds: objects (one listed
// twice) with the cameras they hold (the current one among them, one given
// to the scene alone too), cameras added alone (one added twice) and the
// nodes it made; the registries keep what no scene held, and the scene
// filled again makes its first camera current as a fresh one does.
TEST(SceneObjects, ClearDeletesWhatTheSceneHoldsOnceAndKeepsTheRest)
{
  const uint32_t objects = OBJECT::GetRegisteredCount();
  const uint32_t nodes = MOPRA::NODE::GetRegisteredCount();
  OBJECT* outside = OBJECT::Create();
  MOPRA::NODE* outsideNode = MOPRA::NODE::Create();
  SCENE scene;
  OBJECT* twice = nullptr;
  CAMERA* alone = nullptr;
  for (int i = 0; i < 30; i++)
  {
    OBJECT* object = OBJECT::Register(Named("member", true));
    scene.Add(object);
    twice = i == 10 ? object : twice;
    alone = new CAMERA();
    scene.AddCamera(alone);
    scene.CreateNode();
  }
  scene.Add(twice);
  scene.AddCamera(alone);
  // Given to an object after its add and to the scene alone: the object's.
  CAMERA* given = new CAMERA();
  twice->GetCameras()->Add(given);
  scene.AddCamera(given);
  scene.SetCurrentCamera(twice->GetCameras()->data[0]);
  EXPECT_EQ(scene.GetCameras()->size, 63u);
  scene.Clear();
  EXPECT_EQ(scene.GetObjects()->size, 0u);
  EXPECT_EQ(scene.GetCameras()->size, 0u);
  EXPECT_EQ(scene.GetNodes()->size, 0u);
  EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
  EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
  EXPECT_EQ(OBJECT::GetRegisteredCount(), objects + 1);
  EXPECT_EQ(MOPRA::NODE::GetRegisteredCount(), nodes + 1);
  OBJECT* again = Named("again", true);
  scene.Add(again);
  EXPECT_EQ(CAMERA::GetCurrent(), again->GetCameras()->data[0]);
  ASSERT_EQ(scene.GetCameras()->size, 1u);
  EXPECT_EQ(scene.GetObjects()->size, 1u);
  scene.Remove(again);
  delete again;
  OBJECT::Unregister(outside);
  delete outside;
  MOPRA::NODE::Delete(outsideNode);
  EXPECT_EQ(OBJECT::GetRegisteredCount(), objects);
  EXPECT_EQ(MOPRA::NODE::GetRegisteredCount(), nodes);
}

// Removing an object of many cameras takes all of them out, each list
// keeping the others in their order; when the current camera was one of
// them the first camera left is current, and otherwise it stays.
TEST(SceneObjects, RemovingAnObjectOfManyCamerasKeepsTheOthersInOrder)
{
  for (bool currentGoes : {true, false})
  {
    SCOPED_TRACE(currentGoes ? "the current camera is the object's" : "the current camera is another");
    SCENE scene;
    CAMERA* first = new CAMERA();
    scene.AddCamera(first);
    OBJECT* many = Named("many", false);
    for (int i = 0; i < 40; i++)
      many->GetCameras()->Add(new CAMERA());
    scene.Add(many);
    CAMERA* middle = new CAMERA();
    scene.AddCamera(middle);
    OBJECT* one = Named("one", true);
    scene.Add(one);
    scene.SetCurrentCamera(currentGoes ? many->GetCameras()->data[17] : middle);
    scene.Remove(many);
    KVECTOR<CAMERA*>* cameras = scene.GetCameras();
    EXPECT_EQ(std::vector<CAMERA*>(cameras->data, cameras->data + cameras->size),
              (std::vector<CAMERA*>{first, middle, one->GetCameras()->data[0]}));
    // The first camera left takes over from one that went.
    EXPECT_EQ(scene.GetCurrentCamera(), currentGoes ? first : middle);
    EXPECT_EQ(CAMERA::GetCurrent(), currentGoes ? first : middle);
    // Only the other object's camera is left to its object: deleting both
    // objects leaves the scene's own.
    delete many;
    delete one;
    EXPECT_EQ(scene.GetCameras()->size, 2u);
  }
  EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
}
