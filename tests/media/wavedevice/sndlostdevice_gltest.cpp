// The sound manager when its device goes while it plays: OpenAL Soft's wave
// back end writing into a file that a size limit of 1 MiB stops, as a full
// disk does (OpenAL Soft then reports the device as no longer connected).
#include <gtest/gtest.h>

#include <sys/resource.h> // setrlimit

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "media/openal/sndopenalsource.h"
#include "media/sndstreaminstance.h"
#include "tests/media/wavesound.h"
#include "tests/support/logcapture.h"

using namespace WAVESOUNDTOOLS;

namespace
{
const rlim_t FILE_LIMIT = 1048576;

// The limit on the files the process writes, and SIGXFSZ ignored (a write
// past the limit then fails instead of ending the program); both as they
// were afterwards.
class FILELIMIT
{
public:
  explicit FILELIMIT(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &before);
    handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FILELIMIT()
  {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }

private:
  rlimit before{};
  void (*handler)(int) = nullptr;
};

} // namespace

// Sounds and a looped stream play until the device's file is full: the loss
// is said in one line, the stream's handle ends and is not started again,
// nothing plays, and every sound asked for after it answers no handle.
TEST_F(WAVESOUND, ALostDeviceIsSaidOnceAndLaterPlaysAnswerNoHandle)
{
  const std::string wave = (fs::current_path() / "device.wav").string();
  // The tones are made before the device starts writing: its file fills
  // within seconds whatever the machine does meanwhile.
  fs::create_directories(resources + "/sounds");
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/tone.wav", 440, 0.2, MIX_RATE, 1, "-c:a pcm_s16le"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/loop.ogg", 660, 3.0, MIX_RATE, 2, "-c:a libvorbis"));
  FILELIMIT limit(FILE_LIMIT);
  LOGCAPTURE log;
  Start(true, "wave", "[wave]\nfile=" + wave + "\n");
  ASSERT_TRUE(manager->IsActive());
  SNDELEMENT* tone = manager->LoadSound(u"tone.wav", false);
  SNDELEMENT* loop = manager->LoadSound(u"loop.ogg", true);
  ASSERT_TRUE(tone && loop);
  loop->SetLoop(true);
  SNDSTREAMINSTANCE* stream = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(loop));
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(manager->PlaySound(tone), nullptr); // the device is there

  // Frames of the program, each stepping the stream's handle while the
  // manager holds it, until the device's file is full (the event, not the
  // clock; a bound for a device that never fills).
  auto frame = [&] {
    bool held = false;
    for (int i = 0; i < BackEnd()->GetPoolSize(); i++)
      held = held || BackEnd()->GetVoice(i)->GetInstance() == stream;
    if (held)
      stream->Update();
    manager->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!(fs::exists(wave) && fs::file_size(wave) + 65536 >= FILE_LIMIT) && std::chrono::steady_clock::now() < bound)
  {
    frame();
    if (!manager->IsAnyPlaying())
      manager->PlaySound(tone);
  }
  ASSERT_LT(std::chrono::steady_clock::now(), bound) << "the device's file never filled";
  // The back end notices the failed write on its own thread: the frames go
  // on until the manager says it (a deadlock guard bounds them).
  const auto noticed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (log.CountFrom("SNDOPENAL::Update") == 0 && std::chrono::steady_clock::now() < noticed)
    frame();
  ASSERT_EQ(log.CountFrom("SNDOPENAL::Update"), 1u);
  EXPECT_NE(log.GetLines().back().message.find("lost"), std::string::npos);

  int answered = 0;
  for (int i = 0; i < 21; i++)
  {
    answered += manager->PlaySound(tone) != nullptr;
    answered += manager->PlaySoundByName(u"tone.wav") != nullptr;
    frame();
  }
  EXPECT_EQ(answered, 0);
  EXPECT_FALSE(manager->IsAnyPlaying());
  for (int i = 0; i < BackEnd()->GetPoolSize(); i++)
    EXPECT_EQ(BackEnd()->GetVoice(i)->GetElement(), nullptr) << "voice " << i;
  EXPECT_EQ(log.CountFrom("SNDOPENAL::Update"), 1u);
  Close();
}
