#ifndef MOPRA_TESTS_MEDIA_VIDEOPLAYBACK_H
#define MOPRA_TESTS_MEDIA_VIDEOPLAYBACK_H

// The video player drawn into the test window, with its sound mixed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "media/ffmpeg/videocodech264ffmpeg.h"
#include "media/grpvideopass.h"
#include "media/videoplayer.h"
#include "media/videowindowsfactory.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"
#include "platform/pathmanager.h"
#include "tests/media/wavesound.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"

namespace VIDEOPLAYBACKTOOLS
{
using namespace WAVESOUNDTOOLS;

// A clock moved by hand.
class HANDTIMER : public MOPRA::TIMER
{
public:
  uint64_t now = 0;
  uint64_t GetTicks() override { return now; }
};

class EVENTCOUNT : public GRPOBSERVER
{
public:
  int finished = 0;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    finished += event == VIDEOPLAYER_EVENT_FINISHED;
    return true;
  }
};

// The player with the platform's factories, a renderer with one scene on
// the test window, and sound on OpenAL Soft's loopback device, which mixes
// 10 ms per drawn frame.
class VideoPlayback : public WAVESOUND
{
protected:
  void SetUp() override
  {
    window = GLTESTWINDOW::Get();
    ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  }
  void TearDown() override
  {
    if (player)
      player->RemoveObserver(&events);
    delete renderer;
    renderer = nullptr;
    Close();
  }
  // Start's arguments pick the sound device.
  void StartAll(bool systemDevice = false, const std::string& drivers = "null", const std::string& sections = "")
  {
    MOPRA::FACTORY::SetVideoMaker(VIDEOWINDOWSFACTORY::Make);
    GRPPASSMANAGER::RegisterType("video", GRPVIDEOPASS::Make);
    Start(systemDevice, drivers, sections);
    PATHMANAGER::GetInstance()->AddPath(u"video");
    fs::create_directories(resources + "/video");
    MOPRA::FACTORY::GetInstance()->GetVideoFactory();
    player = MOPRA::VIDEO::PLAYER::GetInstance();
    player->AddObserver(&events);
    renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
  }
  std::string VideoPath(const char* name) { return resources + "/video/" + name; }
  // The clip's sound track as ffmpeg hears it, in one channel at the mix's rate.
  static std::vector<int16_t> HeardByFfmpeg(const std::string& clip)
  {
    std::string bytes;
    MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -i \"" + clip + "\" -ac 1 -ar " + std::to_string(MIX_RATE) +
                        " -f s16le -",
                      &bytes);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  // Draws frames until the video has ended or drawn() says enough.
  void PlayUntil(double limit, const std::function<bool()>& drawn)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (!player->IsFinished() && std::chrono::steady_clock::now() < until)
    {
      renderer->Clear();
      renderer->Render();
      if (drawn())
        return;
      manager->Update();
      Render(STEP);
    }
  }
  // Draws frames until the video has ended, its clock moved 10 ms a frame;
  // the colour at the centre after each frame.
  std::vector<std::array<int, 3>> PlayToTheEnd(double limit)
  {
    std::vector<std::array<int, 3>> seen;
    VIDEOCODECH264FFMPEG* decoder = dynamic_cast<VIDEOCODECH264FFMPEG*>(player->GetCodec());
    HANDTIMER* clock = new HANDTIMER();
    if (decoder)
      decoder->SetTimer(clock); // the decoder's from here on
    else
      delete clock;
    PlayUntil(limit, [&seen, this, clock]() {
      if (player->GetCodec())
        clock->now += 10000;
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
      std::array<int, 3> colour = {rgba[0], rgba[1], rgba[2]};
      if (seen.empty() || seen.back() != colour)
        seen.push_back(colour);
      return false;
    });
    return seen;
  }

  // The mix of one frame, length samples, after the manager's update; the
  // decoder's clock (while the video has one) moved to the end of it, on a
  // time line whose 0 is sample from of the mix.
  void MixFrame(HANDTIMER* clock, size_t from, int length)
  {
    if (player->GetCodec())
      clock->now = (uint64_t)std::llround((double)(heard.left.size() - from + (size_t)length) * 1e6 / MIX_RATE);
    manager->Update();
    Render(length);
  }

  GLTESTWINDOW* window = nullptr;
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  MOPRA::VIDEO::PLAYER* player = nullptr;
  EVENTCOUNT events;
};
} // namespace VIDEOPLAYBACKTOOLS

using VIDEOPLAYBACKTOOLS::VideoPlayback;

#endif
