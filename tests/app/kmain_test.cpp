/*
 * Runs the main cycle with a small application that has no window, and checks how runs start, end,
 * restart and fail. The tests put a lambda in maker, which CreateApplication calls whenever the
 * cycle wants an application. They then drive Init, Frame and End by hand, or RunCycle as a whole,
 * and compare exit kinds and the text of the log. The hook, its counter and the engine's
 * singletons are process-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/grpapplication.h"
#include "app/kmain.h"
#include "app/mopraapplication.h"
#include "app/windows/kwindowsmain.h"
#include "platform/grpsettings.h"
#include "platform/inpdevice.h"
#include "platform/inpmanager.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/pathmanager.h"
#include "platform/sndfactory.h"
#include "platform/os/osmessages.h"
#include "tests/support/testfolder.h"

namespace
{
// What the factory hook makes in the running test.
std::function<GRPAPPLICATION*()> maker;
// Raised before maker is called, so a maker reads 1 while making the first application and 2 after
// a restart.
int made = 0;
// Lets an application reach the cycle that runs it; null outside a test.
KMAIN* cycle = nullptr;

// An application without window, settings or input unless a test asks.
class TESTAPP : public GRPAPPLICATION
{
public:
  // Clearing the flags keeps Init from setting up a screen, settings or input; a test sets the
  // flag it needs through SetFlags.
  explicit TESTAPP(int number = 0) : number(number) { flags = 0; }

  bool OnStart() override
  {
    starts++;
    // The restart is requested from inside the start hook, while the cycle is in the middle of a
    // frame.
    if (restartOnStart && cycle)
      cycle->Restart();
    return startAnswer;
  }
  bool IsRunning() override { return running; }
  void SetState(int value) { state = value; }

  int number;
  int starts = 0;
  bool running = true;
  bool startAnswer = true;
  bool restartOnStart = false;
};

// Gives each test a fresh folder, an empty message queue and a maker of plain applications. Tests
// that need other behaviour replace the maker before they call Init or RunCycle.
class MainCycle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    folder = std::make_unique<TESTFOLDER>();
    // A quit code left by an earlier test would otherwise end this run at its first frame.
    OSMESSAGES::Clear();
    made = 0;
    maker = [] { return new TESTAPP(made); };
    cycle = &main;
  }
  void TearDown() override
  {
    // A start that failed never reached End: what Init made is still here.
    MOPRA::APPLICATION::DelInstance();
    INPMANAGER::DelInstance();
    MOPRA::LOG::DelInstance();
    MOPRA::FACTORY::DelInstance();
    PATHMANAGER::DelInstance();
    cycle = nullptr;
    maker = nullptr;
    // The folder goes last, after the log and the path manager have been deleted.
    folder.reset();
  }

  // The cast holds because every maker in these tests returns a TESTAPP. Use it between Init and
  // End, while the cycle has an application.
  TESTAPP* App() { return static_cast<TESTAPP*>(main.GetApplication()); }

  std::unique_ptr<TESTFOLDER> folder;
  KWINDOWSMAIN main;
};
} // namespace

// The hook the engine calls to get its application. It counts the call even when there is no maker
// and the answer is null.
GRPAPPLICATION* CreateApplication()
{
  made++;
  return maker ? maker() : nullptr;
}

TEST_F(MainCycle, QuitCodesGiveExitAndShutdownKinds)
{
  // The low four bits of a code are the exit kind and the upper half is the shutdown kind:
  // 0x00020004 gives 4 and 2.
  struct CASE
  {
    uint32_t code;
    int exitKind;
    int shutdownKind;
    const char* message; // null: no closing message
  };
  const CASE cases[] = {
    {3, 3, 0, "Application Closed by User Request"},
    {4, 4, 0, "Application Closed due to SO Shutdown"},
    {0x00020004, 4, 2, "Application Closed due to SO Shutdown"},
    {0x00030FF4, 4, 3, "Application Closed due to SO Shutdown"}, // bits 4-15 are ignored
    {5, 5, 0, "Application Closed by Version Updater"},
    {7, 7, 0, nullptr},  {11, 11, 0, nullptr}, {15, 15, 0, nullptr},
  };
  for (const CASE& c : cases)
  {
    EXPECT_EQ(KMAIN::GetExitKindOfQuitCode(c.code), c.exitKind);
    EXPECT_EQ(KMAIN::GetShutdownKindOfQuitCode(c.code), c.shutdownKind);
    // Each case is a full Init to End run on the same cycle. The old log is removed first, so that
    // a message from the case before cannot satisfy this one.
    std::filesystem::remove(TESTFOLDER::LogPath());
    ASSERT_TRUE(main.Init());
    OSMESSAGES::PostQuit(c.code);
    EXPECT_FALSE(main.Frame()) << c.code;
    // The application is asked before End; afterwards the kind is read from the cycle, which keeps
    // it.
    EXPECT_EQ(App()->GetExitKind(), c.exitKind) << c.code;
    EXPECT_EQ(main.GetShutdownKind(), c.shutdownKind) << c.code;
    main.End();
    EXPECT_EQ(main.GetExitKind(), c.exitKind);
    std::string log = TESTFOLDER::ReadLog();
    // For codes without a message even the common beginning of all closing messages must be
    // absent.
    if (c.message)
      EXPECT_NE(log.find(c.message), std::string::npos) << c.code;
    else
      EXPECT_EQ(log.find("Application Closed"), std::string::npos) << c.code << "\n" << log;
  }
}

TEST_F(MainCycle, FrameStatesWithoutRenderer)
{
  ASSERT_TRUE(main.Init());
  TESTAPP* app = App();
  EXPECT_EQ(app->GetState(), GRPAPPLICATION_STATE_START);
  // Waiting for the window: frame steps only answer true.
  app->SetState(GRPAPPLICATION_STATE_WAITWINDOW);
  EXPECT_TRUE(main.Frame());
  EXPECT_EQ(app->starts, 0);
  // The start hook runs once; without a renderer only IsRunning is asked.
  app->SetState(GRPAPPLICATION_STATE_START);
  // Four frames and still one start: the first runs the hook and the later ones only ask
  // IsRunning.
  for (int i = 0; i < 4; i++)
    EXPECT_TRUE(main.Frame());
  EXPECT_EQ(app->starts, 1);
  EXPECT_EQ(app->GetState(), GRPAPPLICATION_STATE_NORENDERER);
  // IsRunning answering false is what ends the run here, and it sets the finished kind.
  app->running = false;
  EXPECT_FALSE(main.Frame());
  EXPECT_EQ(app->GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
  // The first reason wins.
  app->SetExitKind(GRPAPPLICATION_EXIT_USER);
  EXPECT_EQ(app->GetExitKind(), GRPAPPLICATION_EXIT_FINISHED);
  main.End();
  std::string log = TESTFOLDER::ReadLog();
  EXPECT_NE(log.find("Completed application."), std::string::npos);
  EXPECT_NE(log.find("Application Closed after finishing execution"), std::string::npos);
}

TEST_F(MainCycle, FailingStartHookEndsTheRunWithoutReason)
{
  maker = [] {
    TESTAPP* app = new TESTAPP();
    app->startAnswer = false;
    return app;
  };
  // The hook's false ends the run with no exit kind set, so the result is 1 and the log gives the
  // generic text.
  EXPECT_EQ(main.RunCycle(), 1);
  std::string log = TESTFOLDER::ReadLog();
  EXPECT_NE(log.find("No information provided."), std::string::npos);
  EXPECT_NE(log.find("Application Closed : No information provided"), std::string::npos);
}

TEST_F(MainCycle, RestartRunsAgainWithANewApplication)
{
  maker = [] {
    TESTAPP* app = new TESTAPP(made);
    app->restartOnStart = made == 1; // the first run restarts, the second finishes
    // The second application is not running from the outset, so its run finishes by itself. If it
    // kept running, RunCycle would not return.
    app->running = made == 1;
    return app;
  };
  EXPECT_EQ(main.RunCycle(), 0);
  EXPECT_EQ(made, 2);
  std::string log = TESTFOLDER::ReadLog();
  size_t restart = log.find("Application Closed due to Restart");
  size_t finished = log.find("Application Closed after finishing execution");
  ASSERT_NE(restart, std::string::npos) << log;
  ASSERT_NE(finished, std::string::npos) << log;
  // Finding both messages is not enough; the restart must be logged before the finish.
  EXPECT_LT(restart, finished);
}

TEST_F(MainCycle, FailedStartLogsAndReturnsOne)
{
  maker = [] {
    TESTAPP* app = new TESTAPP();
    app->SetFlags(GRPAPPLICATION_FLAG_SETTINGS);
    app->SetSettingsFileName(u"x.txt"); // neither ".ini" nor ".json"
    return app;
  };
  EXPECT_EQ(main.RunCycle(), 1);
  std::string log = TESTFOLDER::ReadLog();
  size_t unable = log.find("Unable to open config file: x.txt");
  ASSERT_NE(unable, std::string::npos) << log;
  // The search begins at the first message, so this also checks that the cause is logged before
  // the general failure.
  EXPECT_NE(log.find("Application Init failed!", unable), std::string::npos);
  // A failed start is not followed by the tear-down.
  EXPECT_EQ(log.find("Main end"), std::string::npos);
  MOPRA::APPLICATION::DelInstance();
}

namespace
{
// A sound manager that keeps the volume it is given; how many were made.
int soundManagersMade = 0;
// Stands in for a real sound device: it marks itself active and remembers the last volume set.
struct VOLUMEKEEPER : SNDFACTORY
{
  VOLUMEKEEPER()
  {
    active = true;
    soundManagersMade++;
  }
  void SetVolume(float value) override { volume = value; }
  float GetVolume() override { return volume; }
  float volume = 1.0f;
};
SNDFACTORY* MakeVolumeKeeper()
{
  return new VOLUMEKEEPER();
}
} // namespace

// The settings' volume reaches the sound manager, which is made (and its
// device opened) when it is first used, after the start-up.
TEST_F(MainCycle, SettingsVolumeReachesTheSoundManagerMadeAtItsFirstUse)
{
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before Init reads it.
  std::ofstream("resources/sound.ini") << "[SOUND]\nisactive=yes\ngeneralvolume=25\n";
  maker = [] {
    TESTAPP* app = new TESTAPP();
    app->SetFlags(GRPAPPLICATION_FLAG_SETTINGS);
    app->SetSettingsFileName(u"sound.ini");
    return app;
  };
  ASSERT_TRUE(main.Init()) << TESTFOLDER::ReadLog();
  // In place of the OpenAL manager Init registered: none was made yet.
  soundManagersMade = 0;
  // Must come after Init, which registers a maker of its own, and before GetSoundFactory, whose
  // first call makes the manager.
  MOPRA::FACTORY::SetSoundMaker(MakeVolumeKeeper);
  SNDFACTORY* sounds = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  EXPECT_EQ(soundManagersMade, 1);
  EXPECT_TRUE(sounds->IsActive());
  // 25 percent is 0.25, which a float holds exactly, so a plain comparison is enough.
  EXPECT_EQ(sounds->GetVolume(), 0.25f);
  main.End();
  // The maker, the sound switch and the settings outlive this test, so they are put back for those
  // that follow.
  MOPRA::FACTORY::SetSoundMaker(nullptr);
  GRPAPPLICATION_SOUNDENABLED = false;
  GRPSETTINGS::Get() = GRPSETTINGS();
}

TEST_F(MainCycle, NoApplicationEndsWithoutMessage)
{
  maker = nullptr;
  EXPECT_EQ(main.RunCycle(), 1);
  // The hook was asked once and not again: a null application ends the cycle instead of repeating
  // it.
  EXPECT_EQ(made, 1);
}

TEST_F(MainCycle, InputWithoutWindow)
{
  maker = [] {
    TESTAPP* app = new TESTAPP();
    app->SetFlags(GRPAPPLICATION_FLAG_INPUT);
    return app;
  };
  ASSERT_TRUE(main.Init());
  ASSERT_NE(App()->GetKeyboard(), nullptr);
  ASSERT_NE(App()->GetMouse(), nullptr);
  // The manager and the application must hand out the same device object, not two keyboards.
  EXPECT_EQ(INPMANAGER::GetInstance()->GetDevice(INPDEVICE_TYPE_KEYBOARD), App()->GetKeyboard());
  main.End();
}

TEST_F(MainCycle, LogTextIsNeverReadAsAFormat)
{
  ASSERT_TRUE(main.Init());
  // Used as a format, %s and %ls would read arguments that do not exist and %n would write through
  // one. The text must come back character for character.
  EXPECT_TRUE(App()->Log(0, u"100% sure %s %n %ls"));
  main.End();
  EXPECT_NE(TESTFOLDER::ReadLog().find("100% sure %s %n %ls"), std::string::npos);
}

TEST_F(MainCycle, TheMachineIsNeverShutDown)
{
  // Kind 0 asks for no shutdown. The kinds 1 to 3 also answer false, but each must say so in
  // exactly one line on the error stream.
  EXPECT_FALSE(main.ShutdownOS(0));
  for (int kind = 1; kind <= 3; kind++)
  {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(main.ShutdownOS(kind));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST_F(MainCycle, VersionTextsAndCrashReport)
{
  ASSERT_TRUE(main.Init());
  TESTAPP* app = App();
  app->SetTitle(u"Game");
  app->SetVersion(1, 2, 3);
  std::string version = app->GetVersionString();
  // rfind with position 0 matches only at the beginning, which makes this a prefix test; what
  // follows the version is left open.
  EXPECT_EQ(version.rfind("Game 1.2.3 ", 0), 0u) << version;
  // Made once per process: later titles and versions do not show.
  app->SetTitle(u"Other");
  app->SetVersion(4, 5, 6);
  EXPECT_EQ(app->GetVersionString(), version);

  EXPECT_TRUE(app->WriteCrashLog());
  std::ifstream crash(std::filesystem::current_path() / "resources" / "krash.log");
  std::string line;
  std::getline(crash, line);
  // The crash log shows the current version 4.5.6, not the version text kept from the first call,
  // and the engine's name instead of the title.
  EXPECT_EQ(line.rfind("Mopra Engine 4.5.6 ", 0), 0u) << line;
  main.End();

  // A second application made directly, without a cycle, after End has finished with the first. It
  // shows the defaults, version 1.0.0 and the engine's title, untouched by the values set above.
  MOPRA::APPLICATION engine;
  engine.InitDefaults();
  GRPSTRING text;
  engine.GetVersionText(text);
  std::string engineText = text.ConvertToStdString();
  EXPECT_EQ(engineText, "Mopra Engine 1.0.0 " + engine.GetBuildDate().ConvertToStdString());
  EXPECT_EQ(engine.GetTitle().ConvertToStdString(), "Mopra Engine");
}
