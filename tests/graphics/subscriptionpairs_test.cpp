// Subscriptions made twice between scene-graph members, and scenes that go:
// nothing keeps a pointer to what has gone (AddressSanitizer).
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
// no longer lists the scene. With one object and with more lights and
// cameras than are searched at each end.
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
    EXPECT_LT(kept->GetObservers()->Find(scene), 0);
    EXPECT_EQ(scene->FindSubject(kept), -1);
    delete scene;
    delete kept;
  }
}
