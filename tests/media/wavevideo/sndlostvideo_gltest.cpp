// A video whose sound device goes while it plays: OpenAL Soft's wave back
// end writing into a file that a size limit stops, as a full disk does.
#include <gtest/gtest.h>

#include <sys/resource.h> // setrlimit

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/media/videoclip.h"
#include "tests/media/videoplayback.h"
#include "tests/support/logcapture.h"

using namespace VIDEOPLAYBACKTOOLS;

namespace
{
// Writes past 1 MiB fail (SIGXFSZ ignored) while it lives.
struct DEVICEFILESIZE
{
  rlimit saved{};
  void (*signalBefore)(int) = nullptr;

  DEVICEFILESIZE()
  {
    signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small{1048576, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~DEVICEFILESIZE()
  {
    std::signal(SIGXFSZ, signalBefore);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
};
} // namespace

// The device goes while the video plays (then paused and resumed), or
// while it is paused (then resumed): the loss is said once, no sound is
// started again, and the video plays on to its end, its pictures moving
// after the resume.
TEST_F(VideoPlayback, AVideoResumedAfterItsDeviceWentPlaysOnSilent)
{
  const std::string wave = (fs::current_path() / "device.wav").string();
  // Made before the limit: 10 s of pictures and a tone.
  fs::create_directories(resources + "/video");
  fs::create_directories(resources + "/sounds");
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 250, true);
  const std::string tone = "-f lavfi -i \"sine=frequency=1000:sample_rate=44100:duration=10\"";
  ASSERT_TRUE(clip.Write(VideoPath("long.mp4"), tone, "-c:a aac -ac 1 -shortest"));
  MakeTone("effect.wav", 660, 0.5);
  for (bool pausedAtTheLoss : {false, true})
  {
    SCOPED_TRACE(pausedAtTheLoss ? "paused when the device goes" : "playing when the device goes");
    DEVICEFILESIZE limit;
    LOGCAPTURE log;
    events.finished = 0;
    StartAll(true, "wave", "[wave]\nfile=" + wave + "\n");
    ASSERT_TRUE(manager->IsActive());
    SNDELEMENT* effect = manager->LoadSound(u"effect.wav", false);
    ASSERT_NE(effect, nullptr);
    GRPVIDEOPASS* pass = player->Play(u"long.mp4");
    ASSERT_NE(pass, nullptr);
    HANDTIMER* clock = new HANDTIMER();
    ((VIDEOCODECH264FFMPEG*)player->GetCodec())->SetTimer(clock);
    scene->AddPass(pass);

    // Frames of 10 ms of the clip's time, none shorter in real time until
    // the device has gone: its file fills before the clip's 10 s are drawn
    // (the clock waits at 8 s for a device slow to fill). Then frames of
    // 40 ms, as fast as they come.
    int changes = 0;
    uint8_t last[4] = {0, 0, 0, 0};
    bool gone = false;
    auto frame = [&] {
      renderer->Clear();
      renderer->Render();
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
      changes += rgba[0] != last[0] || rgba[1] != last[1] || rgba[2] != last[2];
      std::copy(rgba, rgba + 4, last);
      if (player->GetCodec() && (gone || clock->now < 8000000))
        clock->now += gone ? 40000 : 10000;
      manager->Update();
      if (!gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Until the video's sound has started (its first frame, as a rule).
    for (int i = 0; i < 100 && !manager->IsAnyPlaying(); i++)
      frame();
    ASSERT_TRUE(manager->IsAnyPlaying());
    ASSERT_EQ(log.CountFrom("SNDOPENAL::Update"), 0u);
    if (pausedAtTheLoss)
      player->SetPaused(true);
    // Until the manager says the device went (a guard bounds the wait).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (log.CountFrom("SNDOPENAL::Update") == 0 && !player->IsFinished() && std::chrono::steady_clock::now() < bound)
      frame();
    ASSERT_EQ(log.CountFrom("SNDOPENAL::Update"), 1u);
    ASSERT_FALSE(player->IsFinished());
    gone = true;
    player->SetPaused(true);
    EXPECT_EQ(manager->PlaySound(effect), nullptr);
    for (int i = 0; i < 20; i++)
      frame();
    player->SetPaused(false);
    const int changesBefore = changes;
    for (int i = 0; i < 3000 && !player->IsFinished(); i++)
      frame();
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(events.finished, 1);
    EXPECT_GT(changes, changesBefore + 10); // the pictures moved on
    EXPECT_FALSE(manager->IsAnyPlaying());
    EXPECT_EQ(log.CountFrom("SNDOPENAL::Update"), 1u);
    delete pass;
    player->RemoveObserver(&events);
    delete renderer;
    renderer = nullptr;
    Close(); // the player goes with the platform's factory
    player = nullptr;
  }
}
