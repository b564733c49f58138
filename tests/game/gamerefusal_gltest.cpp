// The game's own start and first round with memory running out: the n-th
// request of the main thread refused (both forms of new, and malloc), each
// count in a process of its own (the game makes the process's first
// window). The run ends with one line on standard error and status 1, or it
// plays on: to the title page with its page built, or on in the round.
// Never an abort, never a window left without its page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib> // setenv
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/grpapplication.h"
#include "app/windows/kwindowsmain.h"
#include "game/nivragame.h"
#include "platform/kmutexlock.h"
#include "tests/game/gamerig.h"
#include "tests/support/ownprocess.h"
#include "tests/support/refusal.h"
#include "tests/support/testfolder.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

namespace fs = std::filesystem;

namespace
{
// The game time of a frame: the intro's ten seconds take 40 frames.
const auto FRAME = std::chrono::milliseconds(250);
// Bounds on the frames of a stage, which ends at its event first.
const int START_FRAMES = 400;
const int ROUND_FRAMES = 12;
// The widget click event and the intro's step before its page.
const int EVENT_CLICK = 37;
const int STEP_BEFORE_PAGE = 6;

// Where a sweep refuses: from the start to the title page, while the title
// page is built (from the intro's step before it), or in the round.
enum STAGE
{
  STAGE_START,
  STAGE_TITLE,
  STAGE_ROUND
};

// The game's run in this process, from the game's resources, its sound into
// a wave file; the game's clock a frame on at each frame.
class GAMERUN
{
public:
  GAMERUN()
  {
    fs::remove("resources");
    fs::create_directory_symlink(MOPRA_RESOURCES, "resources");
    std::string conf = (fs::current_path() / "alsoft.conf").string();
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << (fs::current_path() / "mix.wav").string()
                        << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
  }

  // False when the start ended the run.
  bool Start()
  {
    started = cycle.Init();
    game = started ? dynamic_cast<NIVRAGAME*>(cycle.GetApplication()) : nullptr;
    if (!game)
      return ended = false;
    game->SetClock(&clock);
    game->GetIntro()->SetClock(&clock);
    return true;
  }
  // Frames until done() (true) or the run ends or the bound (false).
  bool FramesUntil(int bound, const std::function<bool()>& done)
  {
    for (int frame = 0; frame < bound && !ended; frame++)
    {
      if (done())
        return true;
      clock.now += FRAME;
      ended = !cycle.Step();
    }
    return !ended && done();
  }
  bool Ended() const { return !started || ended; }
  // The title page in the intro's pass, built, its NEW GAME among its
  // widgets.
  bool TitleShown() { return NewGame() != nullptr; }
  GRPWIDGET* NewGame()
  {
    GRPWIDGETPASS* pass = game ? game->GetIntro()->GetPass() : nullptr;
    if (!pass || !pass->IsEnabled() || !pass->IsInitialised() || pass->GetPages().empty())
      return nullptr;
    GRPWIDGETPAGE* page = pass->GetPages()[0].second;
    if (!page->IsLoaded())
      return nullptr;
    return page->FindWidget(GRPSTRING(u"newgame"));
  }
  // NEW GAME clicked, as the page tells its pass.
  void Click(GRPWIDGET* widget)
  {
    GRPWIDGETPAGE* page = game->GetIntro()->GetPass()->GetPages()[0].second;
    KMUTEXLOCK hold(page->GetMutex());
    page->GetPendingEvents()->push_back({EVENT_CLICK, widget});
  }
  int IntroStep() { return game->GetIntro()->GetTimeline().GetIndex(); }
  bool Playing() const { return game && game->GetGameState() == NIVRAGAME_STATE_PLAYING; }
  // The run ended as the main cycle ends it (one that plays on, as the
  // user ends it); the process's status.
  int End()
  {
    if (!started)
      return 1;
    if (!ended)
      cycle.TakeQuitCode(GRPAPPLICATION_EXIT_USER);
    cycle.End();
    int kind = cycle.GetExitKind();
    return kind == GRPAPPLICATION_EXIT_FINISHED || kind == GRPAPPLICATION_EXIT_USER ? 0 : 1;
  }

private:
  TESTFOLDER folder;
  SETCLOCK clock;
  KWINDOWSMAIN cycle;
  NIVRAGAME* game = nullptr;
  bool started = false;
  bool ended = false;
};

// The file where a counting run leaves its count for the test.
std::string CountFile(STAGE stage)
{
  return (fs::current_path() / ("gamerefusal-" + std::to_string(stage) + ".count")).string();
}

// The run of the stage with its n-th request refused (0: counted, the count
// left in the stage's file), judged.
void RunStage(STAGE stage, uint64_t n)
{
  const std::string countFile = CountFile(stage);
  testing::internal::CaptureStderr();
  GAMERUN run;
  uint64_t asked = 0;
  bool shown = false;
  bool round = false;
  {
    std::unique_ptr<REFUSAL> refusal;
    auto arm = [&] { refusal.reset(new REFUSAL(n, REFUSAL::EVERY | REFUSAL::NEW)); };
    if (stage == STAGE_START)
      arm();
    if (run.Start())
    {
      if (stage == STAGE_TITLE)
      {
        run.FramesUntil(START_FRAMES, [&] { return run.IntroStep() >= STEP_BEFORE_PAGE; });
        arm();
      }
      shown = run.FramesUntil(START_FRAMES, [&] { return run.TitleShown(); });
    }
    if (shown && stage == STAGE_ROUND)
    {
      run.Click(run.NewGame());
      round = run.FramesUntil(START_FRAMES, [&] { return run.Playing(); });
      arm();
      for (int frame = 0; frame < ROUND_FRAMES; frame++)
        run.FramesUntil(1, [] { return false; });
    }
    asked = refusal ? refusal->Asked() : 0;
  }
  const bool playsOn = !run.Ended();
  const int status = run.End();
  std::string err = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (char c : err)
    lines += c == '\n';
  if (n == 0)
  {
    EXPECT_TRUE(playsOn && shown) << err;
    EXPECT_TRUE(stage != STAGE_ROUND || round) << err;
    EXPECT_EQ(status, 0);
    std::ofstream(countFile) << asked;
    return;
  }
  if (!playsOn)
  {
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_EQ(status, 1) << err;
    return;
  }
  // Played on: at most a sound said to be left out, and the title page (and
  // the round) reached.
  EXPECT_LE(lines, 1u) << err;
  EXPECT_TRUE(shown) << "neither a line nor the title page: " << err;
  EXPECT_TRUE(stage != STAGE_ROUND || round) << err;
  EXPECT_EQ(status, 0) << err;
}

// Counts of the stage, each refused in a process of its own: the first
// requests, then spread evenly over the stage's count.
void Sweep(STAGE stage, uint64_t first, uint64_t spread)
{
  RunInOwnProcess([stage] { RunStage(stage, 0); });
  uint64_t total = 0;
  std::ifstream(CountFile(stage)) >> total;
  ASSERT_GT(total, first + spread);
  std::vector<uint64_t> counts;
  for (uint64_t n = 1; n <= first; n++)
    counts.push_back(n);
  for (uint64_t k = 0; k < spread; k++)
    counts.push_back(first + 1 + (total - first - 1) * k / spread + k % 7);
  for (uint64_t n : counts)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(total));
    RunInOwnProcess([stage, n] { RunStage(stage, n); });
  }
}
} // namespace

TEST(GameRefusal, Start)
{
  Sweep(STAGE_START, 2, 14);
}

TEST(GameRefusal, TitlePageBuild)
{
  Sweep(STAGE_TITLE, 0, 10);
}

TEST(GameRefusal, Round)
{
  Sweep(STAGE_ROUND, 0, 6);
}
