#include <gtest/gtest.h>

#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "import/grploader.h"
#include "import/grploaderinterface.h"
#include "import/grploadertask.h"
#include "tests/support/gltestwindow.h"

namespace
{
class RECORDER : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    events.push_back(event);
    return true;
  }
  std::vector<int> events;
};
} // namespace

class LoadingScreen : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    scene = new GRPSCENE(window->GetScreen());
    ASSERT_TRUE(scene->Init(7));
  }
  void TearDown() override { delete scene; }

  GRPSCENE* scene = nullptr;
};

TEST_F(LoadingScreen, ShowsItsPlaneAndPutsTheLoadedObjectIntoTheScene)
{
  GRPLOADERINTERFACE* screen = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  RECORDER recorder;
  screen->AddObserver(&recorder);
  ASSERT_TRUE(screen->Init());
  GRPELEMENT* plane = screen->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_GE(scene->GetElements()->Find(plane), 0);
  EXPECT_EQ(plane->GetName()->ConvertToStdString(), "LoaderScreenPlane");

  GRPLOADERTASK task;
  GRPOBJECT* object = new GRPOBJECT();
  task.SetTarget(object);
  EXPECT_TRUE(screen->Notify(GRPSUBJECT_EVENT_LOADED, &task));
  EXPECT_EQ(screen->GetPercent(), 100.0f);
  EXPECT_EQ(scene->GetObjects()->Find(object), (int)scene->GetObjects()->size - 1);
  EXPECT_EQ(recorder.events, (std::vector<int>{GRPSUBJECT_EVENT_LOADED}));

  // A failed file is passed on and stops the sender's notification.
  EXPECT_FALSE(screen->Notify(GRPSUBJECT_EVENT_LOADFAILED, &task));
  EXPECT_EQ(recorder.events.back(), GRPSUBJECT_EVENT_LOADFAILED);

  screen->Close();
  EXPECT_EQ(scene->GetElements()->Find(plane), -1);
  EXPECT_EQ(screen->GetPlane(), nullptr);
  EXPECT_TRUE(screen->IsCancelled());
  delete screen;
}

// Whichever goes first, the other is left without a dangling pointer.
TEST_F(LoadingScreen, OutlivesOrPrecedesItsScene)
{
  GRPLOADERINTERFACE* first = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  ASSERT_TRUE(first->Init());
  delete first; // the scene still holds and later deletes the plane
  scene->Render();

  GRPLOADERINTERFACE* second = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  ASSERT_TRUE(second->Init());
  delete scene;
  scene = nullptr;
  EXPECT_EQ(second->GetScene(), nullptr);
  EXPECT_EQ(second->GetPlane(), nullptr);
  second->Close();
  delete second;
}
