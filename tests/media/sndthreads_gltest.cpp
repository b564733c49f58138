// The sound manager and the sound registry used from two threads at once: a
// worker loads, registers and plays while the main thread runs the frame
// step and looks sounds up (as the loader pass does with scene sounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/sndregistry.h"
#include "tests/media/wavesound.h"

using namespace WAVESOUNDTOOLS;

TEST_F(WAVESOUND, WorkerLoadsAndPlaysWhileTheMainThreadUpdates)
{
  const int count = 48;
  Start();
  ASSERT_TRUE(manager->IsActive());
  MakeTone("tone0.wav", 440, 0.05);
  for (int i = 1; i < count; i++)
    std::filesystem::copy_file(resources + "/sounds/tone0.wav", resources + "/sounds/tone" + std::to_string(i) + ".wav");

  std::atomic<bool> done{false};
  std::atomic<int> played{0};
  std::thread worker([&] {
    SNDREGISTRY* registry = SNDREGISTRY::GetInstance();
    for (int i = 0; i < count; i++)
    {
      GRPSTRING name(("tone" + std::to_string(i) + ".wav").c_str());
      // Two groups: the list of names grows while the main thread reads it.
      registry->Add(name, GRPSTRING(i % 2 ? u"odd" : u"even"));
      if (manager->PlaySound(manager->FindSound(name.Get(), false)))
        played++;
    }
    done = true;
  });
  int frames = 0;
  while (!done || frames < 3)
  {
    Pump(0.01); // the frame step: Update, then 10 ms of mix
    SNDREGISTRY::GetInstance()->Find(u"tone1.wav", u"odd");
    manager->FindSound(u"tone0.wav", false);
    manager->IsAnyPlaying();
    frames++;
  }
  worker.join();
  KVECTOR<SNDELEMENT*>* even = SNDREGISTRY::GetInstance()->GetGroup(u"even");
  KVECTOR<SNDELEMENT*>* odd = SNDREGISTRY::GetInstance()->GetGroup(u"odd");
  ASSERT_NE(even, nullptr);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(even->size + odd->size, (uint32_t)count);
  EXPECT_GT(played.load(), 0);
  SNDREGISTRY::DelInstance();
}

// The manager's stream thread steps a stream while the main thread starts
// it again in one frame, then the manager is deleted while the thread runs:
// the thread ends before anything it reads is freed.
TEST_F(WAVESOUND, AManagerDeletedWhileItsStreamThreadRunsWaitsForIt)
{
  Start();
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/tone.ogg", 440, 3.0, MIX_RATE, 2, "-c:a libvorbis"));
  SNDELEMENT* stream = manager->LoadSound(u"tone.ogg", true);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(BackEnd()->StartStreamThread());
  EXPECT_FALSE(BackEnd()->StartStreamThread()); // one thread
  for (int play = 0; play < 2; play++)
  {
    manager->StopSound(stream);
    ASSERT_NE(manager->PlaySound(stream), nullptr);
    // The thread queues two seconds and starts the voice: the mix renders
    // sound (at most 60,000 polls).
    bool sounding = false;
    for (int polls = 0; polls < 60000 && !sounding; polls++)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Render(STEP);
      sounding = std::any_of(heard.left.end() - STEP, heard.left.end(),
                             [](int16_t sample) { return std::abs(sample) >= SILENCE; });
    }
    EXPECT_TRUE(sounding);
    EXPECT_TRUE(manager->IsAnyPlaying());
  }
  Close();
}
