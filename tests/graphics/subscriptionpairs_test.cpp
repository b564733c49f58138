// Subscriptions made twice between scene-graph members, and scenes that go:
// nothing keeps a pointer to what has gone (AddressSanitizer).
#include <algorithm> // sort
#include <utility>   // pair
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "tests/graphics/scenetools.h"

namespace
{
// Remembers the events it hears.
class HEARER : public GRPOBSERVER
{
public:
  std::vector<int> events;
  bool Notify(int event, GRPSUBJECT*) override
  {
    events.push_back(event);
    return true;
  }
};
} // namespace

// A camera that looks at a node and hangs from it is subscribed to it twice;
// the scene deletes cameras before nodes.
TEST(SubscriptionPairs, ACameraLookingAtItsParentLeavesItWhenItGoes)
{
  for (bool parentFirst : {false, true})
  {
    SCOPED_TRACE(parentFirst ? "parent first" : "target first");
    GRPSCENE* scene = new GRPSCENE();
    GRPNODE* node = new GRPNODE();
    GRPCAMERA* camera = new GRPCAMERA();
    scene->AddNode(node);
    scene->AddCamera(camera);
    if (parentFirst)
      camera->AttachTo(node);
    camera->SetTarget(node);
    if (!parentFirst)
      camera->AttachTo(node);
    EXPECT_EQ(camera->GetTarget(), node);
    delete scene;
  }
}

// An element that shares another's mesh twice, then the owner takes another
// mesh: the two are no longer linked, and either may go first.
TEST(SubscriptionPairs, AMeshSharedTwiceIsLetGoOfOnBothSides)
{
  for (bool ownerFirst : {false, true})
  {
    SCOPED_TRACE(ownerFirst ? "owner first" : "sharer first");
    const uint32_t meshesBefore = GRPMESH::GetLiveCount();
    GRPELEMENT* owner = new GRPELEMENT();
    GRPELEMENT* sharer = new GRPELEMENT();
    owner->SetMesh(SquareMesh());
    ASSERT_TRUE(sharer->ShareMesh(owner));
    ASSERT_TRUE(sharer->ShareMesh(owner));
    owner->SetMesh(SquareMesh(2.0f));
    EXPECT_FALSE(sharer->IsMeshShared());
    EXPECT_EQ(owner->GetObservers()->Find(sharer), -1);
    EXPECT_EQ(sharer->GetObservers()->Find(owner), -1);
    delete (ownerFirst ? owner : sharer);
    delete (ownerFirst ? sharer : owner);
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshesBefore);
  }
}

// A scene tells its observers it goes, as every subject does, and they no
// longer list it.
TEST(SubscriptionPairs, AGoingSceneSaysSo)
{
  HEARER hearer;
  GRPSCENE* scene = new GRPSCENE();
  hearer.Subscribe(scene);
  delete scene;
  EXPECT_EQ(hearer.events, (std::vector<int>{GRPSUBJECT_EVENT_DELETED}));
  EXPECT_EQ(hearer.FindSubject(scene), -1);
}

// A scene that deletes what it holds: the observers outside it still hear
// each element, node and light of its objects go, once; a spot light an
// object owns is listed as a camera too and is deleted once, and so is a
// node listed twice from outside; a light the scene keeps stays listed and
// watched, so that its end takes it out of the list. With one object and
// with more lights and cameras than are searched at each end.
TEST(SubscriptionPairs, AnEmptiedSceneLetsOutsideObserversHearItsMembersGo)
{
  for (int count : {1, 20})
  {
    SCOPED_TRACE(count);
    GRPSCENE* scene = new GRPSCENE();
    ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    HEARER hearer;
    std::vector<GRPSUBJECT*> heard;
    GRPNODE* last = nullptr;
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      GRPELEMENT* element = object->CreateElement();
      element->SetMesh(SquareMesh());
      GRPLIGHT* owned = object->CreateLight();
      owned->SetType(GRPLIGHT_TYPE_SPOT);
      ASSERT_TRUE(scene->AddObject(object));
      heard.insert(heard.end(), {element, element->GetNode(), owned});
      last = element->GetNode();
    }
    scene->GetNodes()->Add(last);
    GRPLIGHT* kept = new GRPLIGHT();
    ASSERT_TRUE(scene->AddLight(kept));
    for (GRPSUBJECT* subject : heard)
      hearer.Subscribe(subject);
    EXPECT_TRUE(scene->DeleteAll());
    EXPECT_EQ(hearer.events, (std::vector<int>(heard.size(), GRPSUBJECT_EVENT_DELETED)));
    for (GRPSUBJECT* subject : heard)
      EXPECT_EQ(hearer.FindSubject(subject), -1);
    ASSERT_EQ(scene->GetLights()->size, 1u);
    EXPECT_EQ(scene->GetLights()->data[0], kept);
    EXPECT_GE(kept->GetObservers()->Find(scene), 0);
    EXPECT_GE(scene->FindSubject(kept), 0);
    delete kept;
    EXPECT_EQ(scene->GetLights()->size, 0u);
    delete scene;
  }
}

namespace
{
// Remembers who sent each event.
class SENDERS : public GRPOBSERVER
{
public:
  std::vector<std::pair<int, GRPSUBJECT*>> heard;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    heard.emplace_back(event, subject);
    return true;
  }
};

// The members an object deletes with itself, in its order: elements,
// cameras, lights, then nodes, each list from its end.
void AppendEnds(GRPOBJECT* object, std::vector<std::pair<int, GRPSUBJECT*>>& ends)
{
  ends.emplace_back(GRPSUBJECT_EVENT_DELETED, object);
  for (uint32_t i = object->GetElements()->size; i-- > 0;)
    ends.emplace_back(GRPSUBJECT_EVENT_DELETED, object->GetElements()->data[i]);
  for (uint32_t i = object->GetCameras()->size; i-- > 0;)
    ends.emplace_back(GRPSUBJECT_EVENT_DELETED, object->GetCameras()->data[i]);
  for (uint32_t i = object->GetLights()->size; i-- > 0;)
    ends.emplace_back(GRPSUBJECT_EVENT_DELETED, object->GetLights()->data[i]);
  for (uint32_t i = object->GetNodes()->size; i-- > 0;)
    ends.emplace_back(GRPSUBJECT_EVENT_DELETED, object->GetNodes()->data[i]);
}

// An object that deletes a node of the scene's own, or another object,
// when it goes.
class TAKINGOBJECT : public GRPOBJECT
{
public:
  GRPNODE* taken = nullptr;
  GRPOBJECT* takenObject = nullptr;
  ~TAKINGOBJECT() override
  {
    delete taken;
    delete takenObject;
  }
};
} // namespace

// A scene deleted with observers outside it on the scene, its objects and
// everything they own: each hears the scene go, then each object go from
// the last added, followed by its elements, camera, light and nodes, once
// each and nothing else. With one object and with more lights and cameras
// than are searched at each end.
TEST(SubscriptionPairs, OutsideObserversHearEachEndOfADeletedScene)
{
  for (int count : {1, 20})
  {
    SCOPED_TRACE(count);
    GRPSCENE* scene = new GRPSCENE();
    ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    SENDERS senders;
    senders.Subscribe(scene);
    std::vector<std::pair<int, GRPSUBJECT*>> ends{{GRPSUBJECT_EVENT_DELETED, scene}};
    std::vector<std::pair<int, GRPSUBJECT*>> objectEnds;
    for (int i = 0; i < count; i++)
    {
      GRPOBJECT* object = new GRPOBJECT();
      for (int e = 0; e < 2; e++)
        object->CreateElement()->SetMesh(SquareMesh());
      object->CreateCamera();
      object->CreateLight()->SetType(GRPLIGHT_TYPE_SPOT);
      ASSERT_TRUE(scene->AddObject(object));
      std::vector<std::pair<int, GRPSUBJECT*>> these;
      AppendEnds(object, these);
      for (const auto& end : these)
        senders.Subscribe(end.second);
      objectEnds.insert(objectEnds.begin(), these.begin(), these.end());
    }
    ends.insert(ends.end(), objectEnds.begin(), objectEnds.end());
    delete scene;
    EXPECT_EQ(senders.heard, ends);
    for (const auto& end : ends)
      EXPECT_EQ(senders.FindSubject(end.second), -1);
  }
}

// An object whose end deletes a node the scene made: the scene hears it go
// during the teardown and deletes it no second time (AddressSanitizer);
// an observer outside hears it once.
TEST(SubscriptionPairs, ANodeAnObjectDeletesForTheSceneGoesOnce)
{
  GRPSCENE* scene = new GRPSCENE();
  ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  TAKINGOBJECT* object = new TAKINGOBJECT();
  object->CreateElement()->SetMesh(SquareMesh());
  object->taken = scene->CreateNode(1, 2, 3);
  ASSERT_TRUE(scene->AddObject(object));
  SENDERS senders;
  senders.Subscribe(object->taken);
  GRPNODE* taken = object->taken;
  EXPECT_TRUE(scene->DeleteAll());
  EXPECT_EQ(senders.heard, (std::vector<std::pair<int, GRPSUBJECT*>>{{GRPSUBJECT_EVENT_DELETED, taken}}));
  EXPECT_EQ(scene->GetNodes()->size, 0u);
  delete scene;
}

// An object whose end deletes another object of the scene, added one to
// three places before it among ten: the scene hears it go during the
// teardown and neither reads nor deletes it again (AddressSanitizer); an
// observer outside hears each object go once. With no light and with more
// lights than are searched at each end.
TEST(SubscriptionPairs, AnObjectAnotherDeletesDuringTheTeardownGoesOnce)
{
  for (int back : {1, 2, 3})
    for (int lights : {0, 20})
    {
      SCOPED_TRACE(testing::Message() << back << " before, " << lights << " lights");
      GRPSCENE* scene = new GRPSCENE();
      ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
      std::vector<GRPOBJECT*> objects;
      TAKINGOBJECT* taker = nullptr;
      for (int i = 0; i < 10; i++)
      {
        GRPOBJECT* object = i == 9 ? (taker = new TAKINGOBJECT()) : new GRPOBJECT();
        object->CreateElement()->SetMesh(SquareMesh());
        objects.push_back(object);
      }
      taker->takenObject = objects[9 - back];
      SENDERS senders;
      for (GRPOBJECT* object : objects)
      {
        ASSERT_TRUE(scene->AddObject(object));
        senders.Subscribe(object);
      }
      std::vector<GRPLIGHT*> kept;
      for (int i = 0; i < lights; i++)
      {
        kept.push_back(new GRPLIGHT());
        ASSERT_TRUE(scene->AddLight(kept.back()));
      }
      EXPECT_TRUE(scene->DeleteAll());
      std::vector<GRPSUBJECT*> heard;
      for (const auto& end : senders.heard)
        heard.push_back(end.second);
      std::vector<GRPSUBJECT*> expected(objects.begin(), objects.end());
      std::sort(heard.begin(), heard.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(heard, expected);
      EXPECT_EQ(scene->GetObjects()->size, 0u);
      EXPECT_EQ(scene->GetLights()->size, (uint32_t)lights);
      delete scene;
      for (GRPLIGHT* light : kept)
        delete light;
    }
}
