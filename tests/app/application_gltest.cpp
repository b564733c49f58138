#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <GL/glew.h>

#include "app/mopraapplication.h"
#include "app/windows/kwindowsmain.h"
#include "entity/moprascreensize.h"
#include "graphics/grpscreen.h"
#include "graphics/windows/grpwindowsscreen.h"
#include "platform/grpsettings.h"
#include "platform/os/osmessages.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"
#include "tests/support/testfolder.h"

namespace
{
std::function<GRPAPPLICATION*()> maker;
int made = 0;
KMAIN* cycle = nullptr;

// The engine application on a small hidden window, without settings file.
// It reads the frame's colour before the buffer swap.
class WINDOWAPP : public MOPRA::APPLICATION
{
public:
  WINDOWAPP() { flags = GRPAPPLICATION_FLAG_SCREEN | GRPAPPLICATION_FLAG_INPUT; }

  bool InitDefaults() override
  {
    MOPRA::APPLICATION::InitDefaults();
    GRPSETTINGS& record = GRPSETTINGS::Get();
    record.resolutionX = 64;
    record.resolutionY = 48;
    record.visible = false;
    return true;
  }
  bool OnStart() override
  {
    starts++;
    if (restart && cycle)
      cycle->Restart();
    return MOPRA::APPLICATION::OnStart();
  }
  bool IsRunning() override { return frames < framesToRun; }
  bool Present() override
  {
    frames++;
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return MOPRA::APPLICATION::Present();
  }

  GRPLOADERINTERFACE* LoadingScreen() const { return loader; }

  int starts = 0;
  int frames = 0;
  int framesToRun = 3;
  bool restart = false;
  uint8_t pixel[4] = {0, 0, 0, 0};
};

class ApplicationWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    folder = std::make_unique<TESTFOLDER>();
    GRPSETTINGS::Get().visible = false;
    OSMESSAGES::Clear();
    made = 0;
    cycle = &main;
  }
  void TearDown() override
  {
    cycle = nullptr;
    maker = nullptr;
    GRPSETTINGS::Get().visible = true;
    folder.reset();
  }

  std::unique_ptr<TESTFOLDER> folder;
  KWINDOWSMAIN main;
};
} // namespace

GRPAPPLICATION* CreateApplication()
{
  made++;
  return maker ? maker() : nullptr;
}

// Window, context, renderer and input come up; the running state draws
// frames cleared to the engine application's colour.
TEST_F(ApplicationWindow, RunsFramesClearedToTheEngineColour)
{
  WINDOWAPP* app = nullptr;
  maker = [&app] { return app = new WINDOWAPP(); };
  ASSERT_TRUE(main.Init()) << TESTFOLDER::ReadLog();
  EXPECT_EQ(app->GetState(), GRPAPPLICATION_STATE_START);
  ASSERT_NE(app->GetMainRenderer(), nullptr);
  ASSERT_NE(app->GetMainScene(), nullptr);
  EXPECT_NE(app->GetKeyboard(), nullptr);
  EXPECT_NE(app->GetMouse(), nullptr);
  EXPECT_EQ(app->GetScreen()->GetWidth(), 64);
  // The engine's title is the window's own, as a window list shows it.
  auto* windowScreen = dynamic_cast<GRPWINDOWSSCREEN*>(app->GetScreen());
  ASSERT_NE(windowScreen, nullptr);
  EXPECT_STREQ(windowScreen->GetOSWindow()->GetTitle(), "Mopra Engine");
  EXPECT_EQ(MOPRA::SCREENWIDTH, 64);
  EXPECT_EQ(MOPRA::WINDOWHEIGHT, 48);
  main.Run();
  EXPECT_EQ(app->starts, 1);
  EXPECT_EQ(app->GetState(), GRPAPPLICATION_STATE_RUNNING);
  EXPECT_EQ(app->GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
  EXPECT_EQ(app->frames, 3);
  EXPECT_EQ(app->GetFrameCount(), 3); // the fourth frame ends the run before it is presented
  // 0.2 of 255
  EXPECT_NEAR(app->pixel[0], 51, 1);
  EXPECT_NEAR(app->pixel[1], 51, 1);
  EXPECT_NEAR(app->pixel[2], 51, 1);
  main.End();
  std::string log = TESTFOLDER::ReadLog();
  EXPECT_NE(log.find("WINDOWED ScreenX 64 ScreenY 48"), std::string::npos) << log;
  EXPECT_NE(log.find("Application Closed after finishing execution"), std::string::npos) << log;
}

// Destroying the first run's window leaves no quit code behind: the second
// run starts and ends by itself.
TEST_F(ApplicationWindow, RestartIsNotEndedByTheOldWindow)
{
  maker = [] {
    WINDOWAPP* app = new WINDOWAPP();
    app->restart = made == 1;
    return app;
  };
  EXPECT_EQ(main.RunCycle(), 0);
  EXPECT_EQ(made, 2);
  std::string log = TESTFOLDER::ReadLog();
  size_t restart = log.find("Application Closed due to Restart");
  ASSERT_NE(restart, std::string::npos) << log;
  EXPECT_NE(log.find("Application Closed after finishing execution", restart), std::string::npos) << log;
}

// The loading screen made again with each request of the call refused in
// turn (a throwing new, tests/support/refusal.h): made, or false with one
// line saying memory was lacking and none left (or false with the screen as
// made, when a step of its own answered); the next one made with memory
// replaces it, and the application ends with it.
TEST_F(ApplicationWindow, ARefusedLoadingScreenLeavesNone)
{
  WINDOWAPP* app = nullptr;
  maker = [&app] { return app = new WINDOWAPP(); };
  ASSERT_TRUE(main.Init());
  auto create = [&app] { return app->CreateLoader(u"models.txt", u"missing.png", u"LoadingBar"); };
  ASSERT_TRUE(create());
  const uint64_t requests = CountRequests(create, REFUSAL::THROWING_NEW);
  ASSERT_GT(requests, 0u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    bool made = true;
    EXPECT_NO_THROW(made = Refused(n, create, REFUSAL::THROWING_NEW));
    // Refused in a step of the screen's own that answers false, the screen
    // stays as made.
    if (!made && !app->LoadingScreen())
    {
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_EQ(log.CountFrom("GRPAPPLICATION::CreateLoader"), 1u);
      EXPECT_NE(log.GetLines()[0].message.find("memory"), std::string::npos) << log.GetLines()[0].message;
    }
    EXPECT_TRUE(create());
    EXPECT_NE(app->LoadingScreen(), nullptr);
  }
  main.Run();
  EXPECT_EQ(app->GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
  main.End();
}

// The loading screen of a list file; it goes away with the application.
TEST_F(ApplicationWindow, LoadingScreenLivesWithTheApplication)
{
  WINDOWAPP* app = nullptr;
  maker = [&app] { return app = new WINDOWAPP(); };
  ASSERT_TRUE(main.Init());
  EXPECT_TRUE(app->CreateLoader(u"models.txt", u"missing.png", u"LoadingBar"));
  EXPECT_TRUE(app->CreateLoader(u"models.txt", u"missing.png", u"LoadingBar")); // replaces the first
  main.Run();
  EXPECT_EQ(app->GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
  main.End();
}
