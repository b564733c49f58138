#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpblendingpass.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "tests/graphics/deletionorders.h"
#include "tests/graphics/scenetest.h"
#include "tests/graphics/scenetools.h"

namespace
{
std::vector<GRPPASS*> PassOrder(GRPSCENE& scene)
{
  std::vector<GRPPASS*> out;
  for (KLISTDATA<GRPPASS*>* n = scene.GetPasses()->first; n; n = n->next)
    out.push_back(n->item);
  return out;
}

bool ProgramIs(GRPDRAWABLE* drawable, const char16_t* name)
{
  return drawable->GetProgram() && *drawable->GetProgram()->GetName() == name;
}

// An object of three elements on nodes of its own, a camera and a light.
GRPOBJECT* MakeObject()
{
  GRPOBJECT* object = new GRPOBJECT();
  for (int i = 0; i < 3; i++)
  {
    GRPELEMENT* element = object->CreateElement();
    element->SetMesh(SquareMesh());
  }
  object->CreateCamera()->SetName(u"object camera");
  object->CreateLight()->SetName(u"object light");
  return object;
}

typedef SCENETEST SCENE;
} // namespace

TEST_F(SCENE, PassesDrawByPriorityThenInsertionOrder)
{
  GRPSCENE scene;
  GRPPASS* a = new GRPPASS(u"a");
  GRPPASS* b = new GRPPASS(u"b");
  GRPPASS* c = new GRPPASS(u"c");
  c->SetPriority(50);
  scene.AddPass(a);
  scene.AddPass(b);
  scene.AddPass(c);
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{c, a, b}));
  EXPECT_EQ(a->GetScene(), &scene);
  // A pass deleted elsewhere leaves the list.
  delete b;
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{c, a}));
}

TEST_F(SCENE, AddingAnObjectTwiceAddsItsElementsAgainOnly)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPPASS* main = scene.GetMainPass();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(*main->GetName() == u"main");
  EXPECT_EQ(main->GetPriority(), 100);
  ASSERT_EQ(scene.GetCameras()->size, 1u);
  EXPECT_TRUE(*scene.GetCameras()->data[0]->GetName() == u"Default Camera Node");

  GRPOBJECT* object = MakeObject();
  uint32_t objectNodes = object->GetNodes()->size;
  ASSERT_TRUE(scene.AddObject(object));
  ASSERT_TRUE(scene.AddObject(object));
  EXPECT_EQ(scene.GetObjects()->size, 1u);
  EXPECT_EQ(main->GetDrawList()->count, 6u);
  // The default camera's target node and the object's nodes, each once.
  EXPECT_EQ(scene.GetNodes()->size, 1u + objectNodes);
  EXPECT_EQ(scene.GetCameras()->size, 2u);
  EXPECT_EQ(scene.GetLights()->size, 1u);
  // The object's current camera is selected.
  EXPECT_TRUE(*scene.GetCurrentCamera()->GetName() == u"object camera");
  EXPECT_EQ(scene.FindLight(u"object light"), object->GetLights()->data[0]);

  // An element of the object that goes away leaves the draw list; a
  // camera of the object that goes away leaves the scene's lists.
  delete object->GetElements()->data[0];
  EXPECT_EQ(main->GetDrawList()->count, 4u);
  delete object->GetCameras()->data[0];
  EXPECT_EQ(scene.GetCameras()->size, 1u);
  // The current camera was the last listed: the one now last is current.
  EXPECT_EQ(scene.GetCurrentCamera(), scene.GetCameras()->data[0]);
}

// Elements going away one by one, listed through their object in the main
// pass, by hand in a second pass of the scene (one of them twice), one
// sharing another's mesh and one added to the scene alone: each leaves
// every pass, the scene's element list and the scene's subjects, and the
// rest stay in their order.
TEST_F(SCENE, AnElementGoingAwayLeavesEveryPassAndTheScene)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPOBJECT* object = MakeObject();
  KVECTOR<GRPELEMENT*>* owned = object->GetElements();
  ASSERT_TRUE(owned->data[2]->ShareMesh(owned->data[1]));
  ASSERT_TRUE(scene.AddObject(object));
  GRPPASS* extra = new GRPPASS(u"extra");
  extra->SetPriority(200);
  ASSERT_TRUE(scene.AddPass(extra));
  extra->Add(owned->data[1]);
  extra->Add(owned->data[1]);
  extra->Add(owned->data[2]);
  GRPELEMENT* alone = SquareElement(scene.CreateNode());
  ASSERT_TRUE(scene.AddElement(alone));
  std::vector<GRPELEMENT*> elements = {owned->data[0], owned->data[1], owned->data[2], alone};
  auto listed = [](GRPPASS* pass) {
    KVECTOR<GRPDRAWABLE*> list;
    pass->GetDrawables(list);
    return std::vector<GRPDRAWABLE*>(list.data, list.data + list.size);
  };
  std::vector<GRPDRAWABLE*> main = listed(scene.GetMainPass());
  std::vector<GRPDRAWABLE*> second = listed(extra);
  ASSERT_EQ(main.size(), 4u);
  ASSERT_EQ(second.size(), 3u);
  for (int gone : {1, 3, 0, 2})
  {
    SCOPED_TRACE(gone);
    GRPELEMENT* element = elements[gone];
    GRPSUBJECT* subject = element;
    GRPDRAWABLE* drawable = element;
    delete element;
    main.erase(std::remove(main.begin(), main.end(), drawable), main.end());
    second.erase(std::remove(second.begin(), second.end(), drawable), second.end());
    EXPECT_EQ(listed(scene.GetMainPass()), main);
    EXPECT_EQ(listed(extra), second);
    EXPECT_FALSE(scene.GetMainPass()->GetDrawList()->Contains(drawable));
    EXPECT_FALSE(extra->GetDrawList()->Contains(drawable));
    EXPECT_EQ(scene.GetElements()->Find(element), -1);
    EXPECT_EQ(scene.GetSubjects()->Find(subject), -1);
    EXPECT_EQ(scene.GetMainPass()->GetSubjects()->Find(subject), -1);
    EXPECT_EQ(extra->GetSubjects()->Find(subject), -1);
  }
  EXPECT_EQ(scene.GetMainPass()->GetDrawList()->count, 0u);
  EXPECT_EQ(extra->GetDrawList()->count, 0u);
  EXPECT_EQ(scene.GetElements()->size, 0u);
}

// The scene does not list the elements of its objects among its subjects:
// it hears of them through the object, and each pass that draws one
// watches it. A change of order still reaches every pass, and an element
// going away leaves a pass of the scene and a pass outside it.
TEST_F(SCENE, AnObjectsElementsAreHeardThroughTheObjectAndThePasses)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPOBJECT* object = MakeObject();
  ASSERT_TRUE(scene.AddObject(object));
  KVECTOR<GRPELEMENT*>* owned = object->GetElements();
  GRPELEMENT* first = owned->data[0];
  GRPELEMENT* last = owned->data[2];
  GRPPASS* extra = new GRPPASS(u"extra");
  ASSERT_TRUE(scene.AddPass(extra));
  GRPPASS outside(u"outside");
  for (GRPELEMENT* element : {owned->data[0], owned->data[1], owned->data[2]})
  {
    extra->Add(element);
    outside.Add(element);
    EXPECT_EQ(scene.FindSubject(element), -1);
  }
  auto firstListed = [](GRPPASS* pass) {
    KVECTOR<GRPDRAWABLE*> list;
    pass->GetDrawables(list);
    return list.size ? list.data[0] : nullptr;
  };
  last->SetPriority(10);
  EXPECT_EQ(firstListed(scene.GetMainPass()), static_cast<GRPDRAWABLE*>(last));
  EXPECT_EQ(firstListed(extra), static_cast<GRPDRAWABLE*>(last));
  EXPECT_EQ(firstListed(&outside), static_cast<GRPDRAWABLE*>(last));
  delete first;
  for (GRPPASS* pass : {scene.GetMainPass(), extra, static_cast<GRPPASS*>(&outside)})
  {
    EXPECT_FALSE(pass->GetDrawList()->Contains(static_cast<GRPDRAWABLE*>(first)));
    EXPECT_EQ(pass->GetDrawList()->count, 2u);
  }
  EXPECT_EQ(owned->Find(first), -1);
  // The rest go with the scene's objects; the pass outside hears them too.
  scene.DeleteAll();
  EXPECT_EQ(outside.GetDrawList()->count, 0u);
}

TEST_F(SCENE, DeleteAllDeletesSharedMembersOnce)
{
  GRPSCENE* scene = new GRPSCENE();
  ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  scene->AddObject(MakeObject());
  scene->AddObject(MakeObject());
  GRPLIGHT* light = scene->CreateLight();
  scene->AddCamera(light); // a light listed as camera and node too
  GRPNODE* node = scene->CreateNode(1, 2, 3);
  scene->AddElement(SquareElement(node));
  scene->AddPass(scene->CreatePass("blending", 200, false));
  scene->AddPass(scene->CreatePass("background", 999, false));
  EXPECT_TRUE(scene->DeleteAll());
  EXPECT_EQ(scene->GetPasses()->count, 0u);
  EXPECT_EQ(scene->GetObjects()->size, 0u);
  EXPECT_EQ(scene->GetCameras()->size, 0u);
  EXPECT_EQ(scene->GetNodes()->size, 0u);
  EXPECT_EQ(scene->GetLights()->size, 0u);
  EXPECT_EQ(scene->GetElements()->size, 0u);
  EXPECT_EQ(scene->GetMainPass(), nullptr);
  // A second round on the emptied scene.
  ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  scene->AddObject(MakeObject());
  delete scene;
}

// Elements added singly and deleted in a scrambled order, one of them added
// twice and two put into the list from outside: the element list always
// holds each remaining element as often as it was added, and the draw list
// the same.
TEST_F(SCENE, DeletedElementsLeaveTheElementList)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  std::vector<GRPELEMENT*> listed;
  for (int i = 0; i < 12; i++)
  {
    GRPELEMENT* element = SquareElement(scene.CreateNode());
    scene.AddElement(element);
    listed.push_back(element);
    if (i == 4)
    {
      scene.AddElement(element);
      listed.push_back(element);
    }
  }
  std::vector<GRPELEMENT*> outside = {SquareElement(scene.CreateNode()), SquareElement(scene.CreateNode())};
  for (GRPELEMENT* element : outside)
    scene.GetElements()->Add(element);
  std::vector<GRPELEMENT*> order = {listed[7], listed[0], listed[4], listed[12], listed[1], listed[10]};
  for (GRPELEMENT* gone : order)
  {
    delete gone;
    listed.erase(std::remove(listed.begin(), listed.end(), gone), listed.end());
    KVECTOR<GRPELEMENT*>* elements = scene.GetElements();
    std::vector<GRPELEMENT*> held(elements->data, elements->data + elements->size);
    std::vector<GRPELEMENT*> expected = listed;
    expected.insert(expected.end(), outside.begin(), outside.end());
    std::sort(held.begin(), held.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(scene.GetMainPass()->GetDrawList()->count, listed.size());
  }
  // An element listed from outside leaves the list when the scene deletes it.
  scene.GetElements()->Delete(outside[0]);
  delete outside[0];
  EXPECT_EQ(scene.GetElements()->size, listed.size() + 1);
}

// An element written by hand over another one's slot (the count unchanged)
// is found when it is deleted: none of its entries stays listed, and
// DeleteAll deletes nothing twice (sanitizers).
TEST_F(SCENE, AnElementWrittenOverAnotherLeavesTheListWhenDeleted)
{
  GRPSCENE* scene = new GRPSCENE();
  ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPELEMENT* kept = SquareElement(scene->CreateNode());
  GRPELEMENT* written = SquareElement(scene->CreateNode());
  GRPELEMENT* over = SquareElement(scene->CreateNode());
  for (GRPELEMENT* element : {kept, written, over})
    scene->AddElement(element);
  KVECTOR<GRPELEMENT*>* elements = scene->GetElements();
  ASSERT_EQ(elements->size, 3u);
  elements->data[2] = written; // over "over", which leaves the list
  delete written;
  ASSERT_EQ(elements->size, 1u);
  EXPECT_EQ(elements->data[0], kept);
  delete over; // still watched by the scene, no longer listed
  EXPECT_TRUE(scene->DeleteAll());
  EXPECT_EQ(scene->GetElements()->size, 0u);
  delete scene;
}

// Nodes swapped by hand (the count unchanged, each listed once) are read
// again: the deleted one leaves its new slot and the other stays in its own.
TEST_F(SCENE, NodesSwappedByHandLeaveFromTheirNewSlots)
{
  GRPSCENE* scene = new GRPSCENE();
  GRPNODE* first = scene->CreateNode();
  GRPNODE* second = scene->CreateNode();
  GRPNODE* third = scene->CreateNode();
  KVECTOR<GRPNODE*>* nodes = scene->GetNodes();
  ASSERT_EQ(nodes->size, 3u);
  std::swap(nodes->data[0], nodes->data[2]);
  delete first; // in the last slot now
  nodes = scene->GetNodes();
  ASSERT_EQ(nodes->size, 2u);
  EXPECT_EQ(nodes->data[0], third);
  EXPECT_EQ(nodes->data[1], second);
  delete scene; // deletes the two left once each (sanitizers)
}

// Nodes leave the node list in any order, one by one (deleted elsewhere or
// removed), and the list keeps the order they were added in; a node written
// by hand over another leaves with all its entries.
TEST_F(SCENE, NodesLeaveTheirListInTheOrderTheyWereAdded)
{
  GRPSCENE* scene = new GRPSCENE();
  std::vector<GRPNODE*> expected;
  for (int i = 0; i < 12; i++)
    expected.push_back(scene->CreateNode());
  auto listed = [&] {
    KVECTOR<GRPNODE*>* nodes = scene->GetNodes();
    return std::vector<GRPNODE*>(nodes->data, nodes->data + nodes->size);
  };
  ASSERT_EQ(listed(), expected);
  const std::vector<GRPNODE*> made = expected;
  std::vector<GRPNODE*> removed;
  // Deleted or removed, in a scrambled order; past half the list and down
  // to one node.
  for (int k : {5, 0, 11, 6, 7, 1, 9, 3, 10, 2, 8})
  {
    GRPNODE* node = made[(size_t)k];
    expected.erase(std::find(expected.begin(), expected.end(), node));
    if (k % 2)
      delete node;
    else
    {
      scene->RemoveNode(node);
      removed.push_back(node);
    }
    EXPECT_EQ(listed(), expected) << k;
  }
  GRPNODE* last = scene->CreateNode();
  expected.push_back(last);
  EXPECT_EQ(listed(), expected);
  scene->GetNodes()->data[0] = last; // over the first, which leaves the list
  delete last;
  EXPECT_EQ(scene->GetNodes()->size, 0u);
  for (GRPNODE* node : removed)
    delete node;
  delete expected[0];
  delete scene;
}

TEST_F(SCENE, RefreshGivesProgramsWhileTheListsResort)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  // Each program change makes every pass move the element (event 9),
  // also in a pass that shares the main list.
  scene.AddPass(scene.CreatePass("viewport", 300, false));
  GRPMATERIAL material;
  material.AddLayer(0, nullptr);
  std::vector<GRPELEMENT*> elements;
  for (int i = 0; i < 8; i++)
  {
    GRPNODE* node = scene.CreateNode();
    if (i % 2)
      node->SetMaterial(&material);
    GRPELEMENT* element = SquareElement(node);
    element->SetPriority(100 + i % 3);
    scene.GetMainPass()->Add(element);
    scene.GetElements()->Add(element);
    elements.push_back(element);
  }
  scene.Refresh();
  EXPECT_EQ(scene.GetMainPass()->GetDrawList()->count, 8u);
  for (size_t i = 0; i < elements.size(); i++)
    EXPECT_TRUE(ProgramIs(elements[i], i % 2 ? u"DOT3" : u"DOTDiff")) << i;
}

TEST_F(SCENE, BlendingPassTakesTheTransparentElementsOnce)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPPASS* blending = scene.CreatePass("blending", 200, true);
  ASSERT_NE(blending, nullptr);
  GRPELEMENT* solid = nullptr;
  for (int i = 0; i < 6; i++)
  {
    GRPELEMENT* element = SquareElement(scene.CreateNode());
    element->SetTransparent(i % 3 == 0);
    scene.AddElement(element);
    if (i == 1)
      solid = element;
  }
  ASSERT_TRUE(blending->Init());
  EXPECT_EQ(blending->GetDrawList()->count, 2u);
  EXPECT_EQ(scene.GetMainPass()->GetDrawList()->count, 4u);
  for (KLISTDATA<GRPDRAWABLE*>* n = blending->GetDrawList()->first; n; n = n->next)
    EXPECT_TRUE(ProgramIs(n->item, u"Diffuse"));
  ASSERT_TRUE(blending->Init());
  EXPECT_EQ(blending->GetDrawList()->count, 2u);
  // Removing an element from the passes leaves it in the scene.
  scene.RemoveFromPasses(solid);
  EXPECT_EQ(scene.GetMainPass()->GetDrawList()->count, 3u);
  EXPECT_EQ(scene.GetElements()->size, 6u);
}

TEST_F(SCENE, LookupsAndSelections)
{
  GRPSCENE scene;
  scene.Init(GRPSCENE_INIT_MAINPASS);
  GRPNODE* older = scene.CreateNode();
  GRPNODE* newer = scene.CreateNode();
  older->SetName(u"twin");
  newer->SetName(u"twin");
  EXPECT_EQ(scene.FindNode(u"twin"), newer);
  EXPECT_EQ(scene.FindNode(u"none"), nullptr);

  GRPCAMERA* cameras[3] = {scene.CreateCamera(), scene.CreateCamera(), scene.CreateCamera()};
  EXPECT_EQ(scene.SelectCamera(2u), cameras[2]);
  EXPECT_EQ(scene.GetMainPass()->GetOwnCamera(), cameras[2]);
  EXPECT_EQ(scene.SelectCamera(5u), cameras[0]);
  EXPECT_EQ(scene.GetCurrentCameraIndex(), 0u);
  // Init(2) with cameras present makes no default camera.
  scene.Init(GRPSCENE_INIT_CAMERA);
  EXPECT_EQ(scene.GetCameras()->size, 3u);
  // A camera deleted elsewhere leaves the camera list.
  delete cameras[1];
  EXPECT_EQ(scene.GetCameras()->size, 2u);

  KVECTOR<GRPNODE*> descendants;
  GRPNODE* child = scene.CreateNode();
  GRPNODE* grandchild = scene.CreateNode();
  child->SetParent(older);
  grandchild->SetParent(child);
  EXPECT_EQ(scene.GetDescendantNodes(descendants, older), 2u);
  EXPECT_EQ(descendants.data[0], child);
  EXPECT_EQ(descendants.data[1], grandchild);
}

// An object deleted elsewhere, by hand or by another scene that listed it
// and goes first, leaves the scene's lists: its elements leave the draw
// list, its nodes, camera and light the other lists, and the scene's own
// teardown deletes nothing twice (AddressSanitizer).
TEST_F(SCENE, AnObjectDeletedElsewhereLeavesTheLists)
{
  for (bool byOtherScene : {false, true})
  {
    SCOPED_TRACE(byOtherScene);
    GRPSCENE* scene = new GRPSCENE();
    ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    const uint32_t nodes = scene->GetNodes()->size;
    GRPOBJECT* kept = MakeObject();
    GRPOBJECT* object = MakeObject();
    scene->AddObject(kept);
    scene->AddObject(object);
    GRPSCENE* other = byOtherScene ? new GRPSCENE() : nullptr;
    if (other)
    {
      ASSERT_TRUE(other->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
      other->AddObject(object);
      delete other; // deletes the object it lists
    }
    else
      delete object;
    ASSERT_EQ(scene->GetObjects()->size, 1u);
    EXPECT_EQ(scene->GetObjects()->data[0], kept);
    EXPECT_EQ(scene->GetMainPass()->GetDrawList()->count, 3u);
    EXPECT_EQ(scene->GetNodes()->size, nodes + kept->GetNodes()->size);
    EXPECT_EQ(scene->GetCameras()->size, 2u);
    EXPECT_EQ(scene->GetLights()->size, 1u);
    delete scene;
  }
}

// An object of many cameras and lights (spot lights among them, listed as
// cameras too) deleted by hand: they all leave the lists, the scene's own
// cameras and lights keep their order and still leave when deleted, nothing
// the object held stays among the nodes, and the current camera is the one
// the index gives (the last, past the end).
TEST_F(SCENE, AnObjectOfManyCamerasAndLightsTakesThemAlong)
{
  GRPSCENE scene;
  ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
  GRPCAMERA* first = scene.GetCameras()->data[0];
  GRPCAMERA* before = scene.CreateCamera();
  GRPLIGHT* lampBefore = scene.CreateLight();
  GRPOBJECT* object = new GRPOBJECT();
  std::vector<GRPNODE*> members;
  for (int i = 0; i < 40; i++)
  {
    members.push_back(object->CreateCamera());
    GRPLIGHT* light = object->CreateLight();
    if (i % 10 == 3)
      light->SetType(GRPLIGHT_TYPE_SPOT);
    members.push_back(light);
  }
  scene.AddObject(object);
  GRPCAMERA* after = scene.CreateCamera();
  GRPLIGHT* lampAfter = scene.CreateLight();
  ASSERT_EQ(scene.GetCameras()->size, 2u + 40u + 4u + 1u);
  ASSERT_EQ(scene.GetLights()->size, 2u + 40u);
  EXPECT_EQ(scene.SelectCamera(after), after);
  delete object;
  EXPECT_EQ(std::vector<GRPCAMERA*>(scene.GetCameras()->data, scene.GetCameras()->data + scene.GetCameras()->size),
            (std::vector<GRPCAMERA*>{first, before, after}));
  EXPECT_EQ(std::vector<GRPLIGHT*>(scene.GetLights()->data, scene.GetLights()->data + scene.GetLights()->size),
            (std::vector<GRPLIGHT*>{lampBefore, lampAfter}));
  KVECTOR<GRPNODE*>* nodes = scene.GetNodes();
  for (uint32_t i = 0; i < nodes->size; i++)
    EXPECT_EQ(std::find(members.begin(), members.end(), nodes->data[i]), members.end()) << i;
  EXPECT_EQ(scene.GetCurrentCamera(), after);
  delete before;
  delete lampBefore;
  EXPECT_EQ(scene.GetCameras()->size, 2u);
  ASSERT_EQ(scene.GetLights()->size, 1u);
  EXPECT_EQ(scene.GetLights()->data[0], lampAfter);
  delete lampAfter;
}

namespace
{
template <typename T>
std::vector<T*> Listed(KVECTOR<T*>* list)
{
  return std::vector<T*>(list->data, list->data + list->size);
}

template <typename T>
std::vector<T*> Without(const std::vector<T*>& made, const std::vector<int>& gone)
{
  std::vector<T*> left;
  for (size_t i = 0; i < made.size(); i++)
    if (std::find(gone.begin(), gone.end(), (int)i) == gone.end())
      left.push_back(made[i]);
  return left;
}
} // namespace

// Passes of one priority deleted by the user in each order: the others
// keep the order they were added in, and a pass listed twice leaves with
// both entries (the first of them taken out alone by Remove).
TEST_F(SCENE, PassesDeletedInEachOrderLeaveTheRestInOrder)
{
  for (const DELETIONORDER& deletion : DeletionOrders())
  {
    SCOPED_TRACE(deletion.name);
    GRPSCENE scene;
    std::vector<GRPPASS*> made;
    for (int i = 0; i < 6; i++)
      made.push_back(scene.CreatePass("main", 7, true));
    for (int i : deletion.order)
    {
      delete made[i];
      EXPECT_EQ(scene.GetPasses()->count, (uint32_t)PassOrder(scene).size());
    }
    EXPECT_EQ(PassOrder(scene), Without(made, deletion.order));
    for (GRPPASS* pass : Without(made, deletion.order))
      EXPECT_TRUE(scene.GetPasses()->Contains(pass));
    for (int i : deletion.order)
      EXPECT_FALSE(scene.GetPasses()->Contains(made[i]));
  }
  GRPSCENE scene;
  GRPPASS* a = scene.CreatePass("main", 7, true);
  GRPPASS* b = scene.CreatePass("main", 7, true);
  ASSERT_TRUE(scene.GetPasses()->Add(a));
  GRPPASS* c = scene.CreatePass("main", 7, true);
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{a, b, a, c}));
  EXPECT_TRUE(scene.GetPasses()->Remove(a));
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{b, a, c}));
  ASSERT_TRUE(scene.GetPasses()->Add(a));
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{b, a, c, a}));
  delete a;
  EXPECT_EQ(PassOrder(scene), (std::vector<GRPPASS*>{b, c}));
  EXPECT_FALSE(scene.GetPasses()->Contains(a));
  EXPECT_EQ(scene.GetPasses()->count, 2u);
}

// Cameras and lights the scene made, deleted by the user in each order:
// the rest keep their order, and the current camera's index stays where it
// was while the camera it names goes.
TEST_F(SCENE, CamerasAndLightsDeletedInEachOrderLeaveTheRestInOrder)
{
  for (const DELETIONORDER& deletion : DeletionOrders())
  {
    SCOPED_TRACE(deletion.name);
    GRPSCENE scene;
    scene.Init(GRPSCENE_INIT_MAINPASS);
    std::vector<GRPCAMERA*> cameras;
    std::vector<GRPLIGHT*> lights;
    for (int i = 0; i < 6; i++)
    {
      cameras.push_back(scene.CreateCamera());
      lights.push_back(scene.CreateLight());
    }
    // The current camera is the one deleted first.
    uint32_t current = (uint32_t)deletion.order[0];
    ASSERT_EQ(scene.SelectCamera(current), cameras[current]);
    std::vector<int> gone;
    for (int i : deletion.order)
    {
      delete cameras[i];
      delete lights[i];
      gone.push_back(i);
      std::vector<GRPCAMERA*> left = Without(cameras, gone);
      EXPECT_EQ(Listed(scene.GetCameras()), left);
      EXPECT_EQ(Listed(scene.GetLights()), Without(lights, gone));
      // The index stays; past the list's end it moves to the last camera.
      const uint32_t size = (uint32_t)left.size();
      if (size && current >= size)
        current = size - 1;
      EXPECT_EQ(scene.GetCurrentCamera(), current < size ? left[current] : nullptr);
      EXPECT_EQ(scene.GetCurrentCameraIndex(), current);
    }
  }
}

// Lights given to a scene (AddLight) of each type, the spot light listed
// among the cameras too: emptied (Clear, DeleteAll), the scene keeps them
// listed and watched, so that each deleted by its owner leaves the lists
// and the light data are built from the rest; deleted, the scene deletes
// none of them.
TEST_F(SCENE, LightsGivenToASceneAreWatchedAfterItIsEmptiedAndNeverDeletedByIt)
{
  for (const char* call : {"Clear", "DeleteAll", "delete"})
    for (int32_t type : {GRPLIGHT_TYPE_POINT, GRPLIGHT_TYPE_DIRECTIONAL, GRPLIGHT_TYPE_SPOT})
    {
      SCOPED_TRACE(std::string(call) + ", light type " + std::to_string(type));
      GRPSCENE* scene = new GRPSCENE();
      ASSERT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
      GRPLIGHT* given = new GRPLIGHT();
      given->SetType(type);
      GRPLIGHT* other = new GRPLIGHT();
      ASSERT_TRUE(scene->AddLight(given));
      ASSERT_TRUE(scene->AddLight(other));
      ASSERT_EQ(scene->GetCameras()->size, type == GRPLIGHT_TYPE_SPOT ? 2u : 1u);
      if (std::string(call) == "delete")
      {
        delete scene;
        // Alive: its owner deletes it.
        EXPECT_EQ(given->GetType(), type);
        delete given;
        delete other;
        continue;
      }
      if (std::string(call) == "Clear")
        scene->Clear();
      else
        EXPECT_TRUE(scene->DeleteAll());
      EXPECT_EQ(Listed(scene->GetLights()), (std::vector<GRPLIGHT*>{given, other}));
      EXPECT_EQ(scene->GetCameras()->size, 0u);
      delete given;
      EXPECT_EQ(Listed(scene->GetLights()), (std::vector<GRPLIGHT*>{other}));
      EXPECT_TRUE(scene->RebuildLightData());
      delete scene;
      delete other;
    }
}
