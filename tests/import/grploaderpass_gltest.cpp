#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grpgl.h"
#include "graphics/grpobject.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "import/grploader.h"
#include "import/grploaderpass.h"
#include "import/grpmodel.h"
#include "tests/import/importfolder.h"
#include "tests/import/loaderpassevents.h"
#include "tests/support/deadlockwatch.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"

namespace
{
// The "fbx" reader of these tests: waits while told to (until cancelled),
// then succeeds or fails as told.
class STUBREADER : public GRPMODEL
{
public:
  static std::atomic<bool> hold;
  static std::atomic<bool> fail;
  static std::atomic<int> entered;
  static std::atomic<bool> sawCancel;

  GRPOBJECT* Load(const char16_t* file, int32_t stack) override
  {
    entered++;
    SetProgressBase(50.0f);
    GRPSUBJECT::Notify(17);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hold && !IsCancelled() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (IsCancelled())
      sawCancel = true;
    return fail ? nullptr : target;
  }
};
std::atomic<bool> STUBREADER::hold{false};
std::atomic<bool> STUBREADER::fail{false};
std::atomic<int> STUBREADER::entered{0};
std::atomic<bool> STUBREADER::sawCancel{false};

GRPMODEL* MakeStub()
{
  return new STUBREADER();
}

// A loader pass whose worker, past its last stop check, waits at the end
// of its files until the pass is being stopped before it goes on (adding
// the loaded object to the scene).
class LATEPASS : public GRPLOADERPASS
{
public:
  using GRPLOADERPASS::GRPLOADERPASS;
  using GRPLOADERPASS::Notify;
  std::atomic<bool> reached{false};

  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event == GRPSUBJECT_EVENT_LOADED)
    {
      reached = true;
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!IsStopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return GRPLOADERPASS::Notify(event, subject);
  }
};
} // namespace

// A renderer with one scene on the test window; the GL thread check is on.
class LoaderPass : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    GRPGL::SetThreadCheck(true);
    offThreadBefore = GRPGL::GetOffThreadCalls();
    renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
    GRPMODEL::RegisterReader("fbx", MakeStub);
    STUBREADER::hold = false;
    STUBREADER::fail = false;
    STUBREADER::entered = 0;
    STUBREADER::sawCancel = false;
  }
  void TearDown() override
  {
    GRPMODEL::RegisterReader("fbx", nullptr);
    delete renderer;
    EXPECT_EQ(GRPGL::GetOffThreadCalls(), offThreadBefore); // the worker made no GL call
    GRPGL::SetThreadCheck(false);
  }

  GRPLOADERPASS* AddPass(std::vector<const char16_t*> names)
  {
    GRPLOADERPASS* pass = new GRPLOADERPASS(u"missing.png", names.data(), names.data() + names.size());
    pass->AddObserver(&events);
    scene->AddPass(pass);
    return pass;
  }
  void Frame()
  {
    renderer->Clear();
    renderer->Render();
  }

  IMPORTFOLDER folder;
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  PASSEVENTS events;
  uint32_t offThreadBefore = 0;
};

TEST_F(LoaderPass, TheEndOfItsFilesDecidesTheEvent)
{
  struct CASE
  {
    std::vector<const char16_t*> files;
    bool fail;
    int event;
    bool added;
  };
  const CASE cases[] = {
    {{}, false, GRPLOADERPASS_EVENT_FINISHED, false},
    {{u"a.fbx", u"b.FBX"}, false, GRPLOADERPASS_EVENT_FINISHED, true},
    {{u"a.fbx", u"model.obj"}, false, GRPLOADERPASS_EVENT_FAILED, false}, // no GRPMODEL reader for "obj"
    {{u"a.fbx"}, true, GRPLOADERPASS_EVENT_FAILED, false},
  };
  for (const CASE& c : cases)
  {
    events.events.clear();
    STUBREADER::fail = c.fail;
    GRPLOADERPASS* pass = AddPass(c.files);
    Frame(); // the first render starts the worker
    ASSERT_TRUE(WaitFor([&] { return pass->IsWorkerDone(); }));
    EXPECT_EQ(events.events, std::vector<int>{c.event});
    EXPECT_FALSE(pass->IsEnabled());
    // What the pass made and did not add is freed (LeakSanitizer).
    GRPOBJECT* object = pass->GetModel()->GetObject();
    EXPECT_EQ(object != nullptr, c.added);
    EXPECT_EQ(object && scene->GetObjects()->Find(object) >= 0, c.added);
    Frame(); // switched off: drawn no more, no second worker
    pass->RemoveObserver(&events);
    delete pass;
  }
}

TEST_F(LoaderPass, StopCancelsTheRunningReaderAndSendsNothing)
{
  for (bool byDestructor : {false, true})
  {
    events.events.clear();
    STUBREADER::hold = true;
    STUBREADER::sawCancel = false;
    STUBREADER::entered = 0;
    GRPLOADERPASS* pass = AddPass({u"a.fbx", u"b.fbx"});
    Frame();
    ASSERT_TRUE(WaitFor([] { return STUBREADER::entered == 1; }));
    Frame(); // the bar follows the reader's progress
    EXPECT_FLOAT_EQ(pass->GetPercent(), 0.5f);
    // The partly filled object goes with the stopped pass (LeakSanitizer).
    if (byDestructor)
    {
      pass->RemoveObserver(&events);
      delete pass; // joins the worker
    }
    else
    {
      pass->Stop();
      EXPECT_TRUE(pass->IsWorkerDone());
      EXPECT_TRUE(pass->IsEnabled());
      EXPECT_EQ(pass->GetModel()->GetObject(), nullptr);
      pass->RemoveObserver(&events);
      delete pass;
    }
    EXPECT_TRUE(STUBREADER::sawCancel);
    EXPECT_EQ(STUBREADER::entered, 1); // the second file never started
    EXPECT_TRUE(events.events.empty());
  }
}

// Observers of the pass come and go on the main thread (a screen leaving)
// while its worker ends the file and notifies: the one that stays hears the
// end once (ThreadSanitizer sees the list read and changed from both).
TEST_F(LoaderPass, ObserversComeAndGoWhileTheWorkerEndsItsFiles)
{
  for (int round = 0; round < 4; round++)
  {
    events.events.clear();
    STUBREADER::hold = true;
    STUBREADER::entered = 0;
    GRPLOADERPASS* pass = AddPass({u"a.fbx"});
    PASSEVENTS leaving;
    pass->AddObserver(&leaving);
    Frame();
    ASSERT_TRUE(WaitFor([] { return STUBREADER::entered == 1; }));
    STUBREADER::hold = false; // the file ends now
    for (int i = 0; i < 200 && !pass->IsWorkerDone(); i++)
    {
      pass->RemoveObserver(&leaving);
      pass->AddObserver(&leaving);
    }
    pass->RemoveObserver(&leaving);
    ASSERT_TRUE(WaitFor([pass] { return pass->IsWorkerDone(); }));
    EXPECT_EQ(events.events, std::vector<int>{GRPLOADERPASS_EVENT_FINISHED}) << round;
    EXPECT_NE(scene->GetObjects()->Find(pass->GetModel()->GetObject()), -1) << round;
    pass->RemoveObserver(&events);
    delete pass;
  }
}

TEST_F(LoaderPass, ThePassManagerMakesItOnceRegistered)
{
  GRPLOADERPASS::Register();
  GRPPASS* pass = GRPPASSMANAGER::GetInstance()->CreatePass("loader", 0);
  ASSERT_NE(dynamic_cast<GRPLOADERPASS*>(pass), nullptr);
  EXPECT_EQ(pass->GetSubjectType(), GRPLOADERPASS_SUBJECT_TYPE);
  EXPECT_TRUE(GRPSTRING(pass->GetName()->Get()) == u"background");
  delete pass;
}

// GL from another thread is refused and counted while the check is on.
TEST_F(LoaderPass, GlOffTheContextThreadIsRefused)
{
  uint32_t texture = 1;
  std::thread other([&] { texture = GRPGL::GenTexture(); });
  other.join();
  EXPECT_EQ(texture, 0u);
  EXPECT_EQ(GRPGL::GetOffThreadCalls(), offThreadBefore + 1);
  offThreadBefore = GRPGL::GetOffThreadCalls();
  EXPECT_NE(GRPGL::GenTexture(), 0u);
}

// The scene is torn down while its loader pass's worker, past its last stop
// check, is about to add the loaded object: the teardown waits for the
// worker without holding the scene, the object is added and deleted with
// the rest (a deadlock ends the program).
TEST_F(LoaderPass, ASceneTornDownWhileItsWorkerAddsTheObject)
{
  const char16_t* names[] = {u"a.fbx"};
  LATEPASS* pass = new LATEPASS(u"missing.png", names, names + 1);
  pass->AddObserver(&events);
  scene->AddPass(pass);
  Frame();
  ASSERT_TRUE(WaitFor([pass] { return pass->reached.load(); }));
  DEADLOCKWATCH watch("the scene's teardown and its loader pass's worker wait for each other");
  scene->DeleteAll(); // deletes the pass, which waits for its worker
  watch.End();
  EXPECT_EQ(events.events, std::vector<int>{GRPLOADERPASS_EVENT_FINISHED});
  EXPECT_EQ(scene->GetPasses()->count, 0u);
  EXPECT_EQ(scene->GetObjects()->size, 0u);
}
