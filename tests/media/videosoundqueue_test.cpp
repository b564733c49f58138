// A video's sound waiting for its voice, taken with memory running out
// (tests/support/refusal.h): each request of a take refused in turn. The
// frames are taken whole, or stay in the queue for the next take.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/videosoundqueue.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
const size_t FRAME = 4;

// 1,150 frames: samples (frame i holds byte i % 251), silence, samples.
VIDEOSOUNDQUEUE Made(std::vector<uint8_t>& all)
{
  VIDEOSOUNDQUEUE queue;
  queue.SetFrameBytes(FRAME);
  all.clear();
  auto samples = [&](size_t frames) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < frames * FRAME; i++)
      bytes.push_back((uint8_t)((all.size() + i) / FRAME % 251));
    queue.Append(bytes.data(), bytes.size());
    all.insert(all.end(), bytes.begin(), bytes.end());
  };
  samples(100);
  queue.AppendSilence(1000);
  all.resize(all.size() + 1000 * FRAME, 0);
  samples(50);
  return queue;
}
} // namespace

TEST(VideoSoundQueue, ATakeRefusedLeavesItsFramesQueued)
{
  for (uint64_t most : {100u, 1100u, 1150u})
  {
    std::vector<uint8_t> all;
    uint64_t requests = 0;
    {
      VIDEOSOUNDQUEUE queue = Made(all);
      requests = CountRequests([&] { queue.Take(most); }, KINDS);
    }
    for (uint64_t n = 1; n <= requests + 1; n++)
    {
      SCOPED_TRACE(std::to_string(most) + " frames, request " + std::to_string(n) + " of " + std::to_string(requests));
      VIDEOSOUNDQUEUE queue = Made(all);
      std::vector<uint8_t> taken;
      bool refused = false;
      try
      {
        taken = Refused(n, [&] { return queue.Take(most); }, KINDS);
      }
      catch (const std::bad_alloc&)
      {
        refused = true;
      }
      if (refused)
      {
        EXPECT_EQ(queue.GetStart(), 0u);
        EXPECT_EQ(queue.GetFrames(), 1150u);
        taken = queue.Take(most);
      }
      // What the queue hands on, taken or taken again, is the time line.
      std::vector<uint8_t> rest = queue.Take(2000);
      taken.insert(taken.end(), rest.begin(), rest.end());
      EXPECT_EQ(taken, all);
    }
  }
}
