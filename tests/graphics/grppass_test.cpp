#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpbackgroundpass.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "graphics/grppass.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/scenetools.h"

namespace
{
std::vector<GRPDRAWABLE*> ListOf(GRPPASS& pass)
{
  std::vector<GRPDRAWABLE*> out;
  for (KLISTDATA<GRPDRAWABLE*>* n = pass.GetDrawList()->first; n; n = n->next)
    out.push_back(n->item);
  return out;
}

// A pass that shows its protected removal and watch list.
class OPENPASS : public GRPPASS
{
public:
  OPENPASS() : GRPPASS(u"open") {}
  using GRPPASS::DrawableOf;
  using GRPPASS::RemoveAll;
};

class PASSES : public ::testing::Test
{
protected:
  void SetUp() override { GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms(); }
  void TearDown() override { GRPSHADERLIBRARY::DeleteInstance(); }
};
} // namespace

TEST_F(PASSES, DrawListFollowsPriorityAndResortsOnEvent9)
{
  GRPNODE node;
  GRPPASS pass(u"pass");
  GRPELEMENT* a = SquareElement(&node);
  GRPELEMENT* b = SquareElement(&node);
  GRPELEMENT* c = SquareElement(&node);
  b->SetPriority(50);
  pass.Add(a);
  pass.Add(b);
  pass.Add(c);
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{b, a, c}));
  // The element tells the pass itself; the list re-sorts.
  c->SetPriority(10);
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{c, b, a}));
  // An element the pass does not hold changes nothing.
  GRPELEMENT* stranger = SquareElement(&node);
  pass.Notify(GRPSUBJECT_EVENT_DRAWABLECHANGED, stranger);
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{c, b, a}));
  delete stranger;
  delete a;
  delete b;
  delete c;
  EXPECT_EQ(pass.GetDrawList()->count, 0u);
}

TEST_F(PASSES, DeletedElementLeavesEveryDrawList)
{
  GRPNODE node;
  GRPPASS first(u"first");
  GRPPASS second(u"second");
  GRPPASS sharing(u"sharing");
  sharing.SetDrawList(first.GetDrawList());
  GRPELEMENT* kept = SquareElement(&node);
  GRPELEMENT* gone = SquareElement(&node);
  first.Add(gone);
  first.Add(kept);
  first.Add(gone);
  second.Add(gone);
  delete gone;
  EXPECT_EQ(ListOf(first), (std::vector<GRPDRAWABLE*>{kept}));
  EXPECT_EQ(ListOf(sharing), (std::vector<GRPDRAWABLE*>{kept}));
  EXPECT_EQ(second.GetDrawList()->count, 0u);
  // A removed element is no longer watched; a pass that went first is
  // not called by an element that goes later.
  EXPECT_TRUE(first.Remove(kept));
  EXPECT_FALSE(first.Remove(kept));
  {
    GRPPASS shortLived(u"short");
    shortLived.Add(kept);
  }
  delete kept;
}

TEST_F(PASSES, RemoveAllStopsWatchingAsRemoveDoes)
{
  GRPNODE node;
  OPENPASS pass;
  GRPELEMENT* element = SquareElement(&node);
  pass.Add(element);
  pass.Add(element);
  ASSERT_EQ(pass.DrawableOf(element), element);
  EXPECT_EQ(pass.RemoveAll(element), 2u);
  EXPECT_EQ(pass.GetDrawList()->count, 0u);
  EXPECT_EQ(pass.DrawableOf(element), nullptr);
  EXPECT_EQ(pass.RemoveAll(element), 0u);
  // Watched again once added again; the element's end still reaches the pass.
  pass.Add(element);
  EXPECT_EQ(pass.DrawableOf(element), element);
  delete element;
  EXPECT_EQ(pass.GetDrawList()->count, 0u);
  EXPECT_EQ(pass.DrawableOf(element), nullptr);
}

TEST_F(PASSES, AnElementTakenOutThroughTheSharingPassGoesQuietly)
{
  GRPNODE node;
  OPENPASS first;
  GRPPASS sharing(u"sharing");
  sharing.SetDrawList(first.GetDrawList());
  GRPELEMENT* element = SquareElement(&node);
  GRPELEMENT* kept = SquareElement(&node);
  first.Add(element);
  first.Add(kept);
  EXPECT_TRUE(sharing.Remove(element));
  EXPECT_EQ(ListOf(first), (std::vector<GRPDRAWABLE*>{kept}));
  EXPECT_EQ(first.DrawableOf(element), nullptr);
  EXPECT_EQ(first.DrawableOf(kept), kept);
  // The pass it was added through still hears its end, and keeps the rest.
  delete element;
  EXPECT_EQ(ListOf(first), (std::vector<GRPDRAWABLE*>{kept}));
  sharing.Add(element = SquareElement(&node));
  delete element;
  EXPECT_EQ(ListOf(sharing), (std::vector<GRPDRAWABLE*>{kept}));
  delete kept;
  EXPECT_EQ(first.GetDrawList()->count, 0u);
}

// An element listed twice leaves in list order, one entry per removal; once
// gone it is found again only when added again.
TEST_F(PASSES, AnElementListedTwiceLeavesInListOrder)
{
  GRPNODE node;
  GRPPASS pass(u"pass");
  GRPELEMENT* a = SquareElement(&node);
  GRPELEMENT* twice = SquareElement(&node);
  GRPELEMENT* b = SquareElement(&node);
  for (GRPELEMENT* element : {a, twice, b, twice})
    pass.Add(element);
  ASSERT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{a, twice, b, twice}));
  EXPECT_TRUE(pass.Remove(twice));
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{a, b, twice}));
  EXPECT_TRUE(pass.GetDrawList()->Contains(twice));
  EXPECT_TRUE(pass.Remove(twice));
  EXPECT_FALSE(pass.GetDrawList()->Contains(twice));
  EXPECT_FALSE(pass.Remove(twice));
  pass.Add(twice);
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{a, b, twice}));
  EXPECT_TRUE(pass.GetDrawList()->Contains(twice));
  delete twice;
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{a, b}));
  delete a;
  delete b;
}

// Many elements gone, the pass takes others (some where the gone ones
// were) and finds each of them, and only them.
TEST_F(PASSES, APassTakesNewElementsAfterManyWent)
{
  GRPNODE node;
  GRPPASS pass(u"pass");
  GRPELEMENT* kept = SquareElement(&node);
  pass.Add(kept);
  for (int round = 0; round < 3; round++)
  {
    std::vector<GRPELEMENT*> many;
    for (int i = 0; i < 300; i++)
    {
      many.push_back(SquareElement(&node));
      pass.Add(many.back());
    }
    ASSERT_EQ(pass.GetDrawList()->count, 301u);
    for (GRPELEMENT* element : many)
      delete element;
  }
  GRPELEMENT* late = SquareElement(&node);
  pass.Add(late);
  EXPECT_EQ(ListOf(pass), (std::vector<GRPDRAWABLE*>{kept, late}));
  EXPECT_TRUE(pass.GetDrawList()->Contains(kept));
  EXPECT_TRUE(pass.GetDrawList()->Contains(late));
  EXPECT_TRUE(pass.Remove(late));
  EXPECT_FALSE(pass.GetDrawList()->Contains(late));
  delete late;
  delete kept;
}

// A list no pass tells of an element's end keeps the pointer, as any list
// does: it is still listed, and each removal takes one entry out.
TEST_F(PASSES, AListKeepsAnElementThatWentUntilItIsRemoved)
{
  GRPNODE node;
  GRPPASSDRAWLIST list;
  list.duplicates = true;
  GRPELEMENT* kept = SquareElement(&node);
  GRPELEMENT* gone = SquareElement(&node);
  for (GRPELEMENT* element : {gone, kept, gone})
    list.Add(element);
  GRPDRAWABLE* dangling = gone;
  delete gone;
  EXPECT_TRUE(list.Contains(dangling));
  EXPECT_TRUE(list.Remove(dangling));
  EXPECT_TRUE(list.Contains(dangling));
  EXPECT_EQ(list.first->item, static_cast<GRPDRAWABLE*>(kept));
  EXPECT_TRUE(list.Remove(dangling));
  EXPECT_FALSE(list.Contains(dangling));
  EXPECT_FALSE(list.Remove(dangling));
  EXPECT_EQ(list.count, 1u);
  list.DeleteAll();
  delete kept;
}

TEST_F(PASSES, PassDeletesOnlyTheCameraItMade)
{
  GRPSCENE scene;
  GRPCAMERA* shared = scene.CreateCamera();
  GRPPASS* given = new GRPPASS(u"given");
  given->SetScene(&scene);
  given->SetCamera(shared);
  delete given;
  EXPECT_EQ(scene.GetCameras()->size, 1u);

  GRPPASS* maker = new GRPPASS(u"maker");
  maker->SetScene(&scene);
  maker->CreateCamera(0);
  ASSERT_NE(maker->GetOwnCamera(), nullptr);
  EXPECT_TRUE(maker->IsCameraMadeByPass());
  EXPECT_EQ(scene.GetCameras()->size, 2u);
  delete maker;
  // Gone once, and out of the scene's lists.
  EXPECT_EQ(scene.GetCameras()->size, 1u);
  EXPECT_EQ(scene.GetCameras()->data[0], shared);

  // A camera deleted elsewhere is forgotten by the pass that uses it.
  GRPPASS user(u"user");
  user.SetCamera(shared);
  delete shared;
  EXPECT_EQ(user.GetOwnCamera(), nullptr);
  EXPECT_EQ(scene.GetCameras()->size, 0u);
}

TEST_F(PASSES, PlanePassesDeleteTheirCameraAndPlaneOnce)
{
  GRPSCENE* scene = new GRPSCENE();
  GRPBACKGROUNDPASS* pass = new GRPBACKGROUNDPASS(u"background");
  ASSERT_TRUE(scene->AddPass(pass));
  ASSERT_TRUE(pass->Init());
  ASSERT_NE(pass->GetPlane(), nullptr);
  GRPCAMERA* camera = pass->GetOwnCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(*camera->GetName() == u"BackgroundCamera");
  EXPECT_TRUE(*pass->GetPlane()->GetNode()->GetName() == u"LoaderScreenPlaneNode");
  EXPECT_EQ(pass->GetDrawList()->count, 1u);
  // Event 7 runs Init again, which reuses the plane's node and camera.
  scene->AddPass(pass);
  ASSERT_TRUE(pass->Init());
  EXPECT_EQ(pass->GetOwnCamera(), camera);
  EXPECT_EQ(pass->GetDrawList()->count, 1u);
  EXPECT_EQ(scene->GetNodes()->size, 1u); // the plane's node
  delete scene;
}

TEST_F(PASSES, StateSettersOnlyTouchTheRecord)
{
  GRPPASS pass(u"pass");
  EXPECT_EQ(pass.GetStateFlags(), 0x26u);
  EXPECT_EQ(pass.GetPriority(), 100);
  EXPECT_EQ(pass.GetClearMask(), 0u);
  pass.BeginStencilWrite(3);
  EXPECT_EQ(pass.GetStateFlags(), 0x26u | 0x1E00u);
  EXPECT_TRUE(pass.GetState().stencilTest);
  EXPECT_EQ(pass.GetState().stencilRef, 3);
  EXPECT_FALSE(pass.GetState().colorWrite);
  EXPECT_FALSE(pass.IsUseLights());
  pass.BeginStencilTest(1);
  EXPECT_EQ(pass.GetState().stencilMask, 0u);
}

// Elements going away on one thread while another fills the same pass, its
// draw list and its index growing meanwhile: the pass keeps exactly the
// second thread's elements.
TEST_F(PASSES, ElementsGoWhileAnotherThreadFillsThePass)
{
  GRPPASS pass(u"shared");
  GRPNODE goingNode, comingNode;
  std::vector<GRPELEMENT*> going, coming;
  for (int i = 0; i < 3000; i++)
  {
    going.push_back(SquareElement(&goingNode));
    coming.push_back(SquareElement(&comingNode));
  }
  for (GRPELEMENT* element : going)
    pass.Add(element);
  std::thread filler([&pass, &coming] {
    for (GRPELEMENT* element : coming)
      pass.Add(element);
  });
  for (GRPELEMENT* element : going)
    delete element;
  filler.join();
  std::vector<GRPDRAWABLE*> listed = ListOf(pass);
  std::vector<GRPDRAWABLE*> expected(coming.begin(), coming.end());
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  for (GRPELEMENT* element : coming)
    delete element;
  EXPECT_EQ(pass.GetDrawList()->count, 0u);
}
