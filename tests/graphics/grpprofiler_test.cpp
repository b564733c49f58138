/*
 * Feeds the profiler frames and made-up elapsed times, then reads back its rates, history,
 * counters and text line. BeginFrame counts a frame and Measure turns the frames since the last
 * measurement into a rate, so no test has to wait for real time. All of the profiler's state is
 * static and outlives a test, which is why tests measure leftover frames away or put back the
 * values they changed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/grpglstate.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpprofiler.h"
#include "tests/support/logcapture.h"

namespace
{
// Nothing is rendered. BeginFrame also clears the per-frame counters, so a test that sets them
// must do so after this call.
void DrawFrames(int count)
{
  for (int i = 0; i < count; i++)
    GRPPROFILER::BeginFrame();
}

// Frames a test drew but did not measure are measured away (no second has
// passed: nothing enters the history), so that the next test counts its own.
void MeasureAway()
{
  GRPPROFILER::Measure(0, 0, 0);
}
} // namespace

TEST(GrpProfiler, SixHundredFramesInTenSecondsIsSixty)
{
  DrawFrames(600);
  // The time is in microseconds: 600 frames in 10 s give 60 per second and 10000 ms / 600 = 16.67
  // ms a frame.
  GRPPROFILER::Measure(10000000, 0, 0);
  EXPECT_EQ(GRPPROFILER::GetFramesPerSecond(), 60);
  EXPECT_NEAR(GRPPROFILER::GetFrameTime(), 16.67, 0.01);
  EXPECT_EQ(GRPPROFILER::GetFramesInInterval(), 0u);
  // Only the first 29 characters are compared, because the average that follows depends on what is
  // already in the history.
  EXPECT_EQ(strncmp(GRPPROFILER::GetLine(), "F(t) [16.67/600], F(r) [ 60 ]", 29), 0) << GRPPROFILER::GetLine();
}

TEST(GrpProfiler, HistoryKeepsTheLastNine)
{
  for (int i = 1; i <= 10; i++)
  {
    // Round i draws i * 10 frames in 10 s, a rate of i. Ten rounds push out the 1 and anything
    // older, leaving 2 to 10, oldest first, with an average of 54 / 9 = 6.
    DrawFrames(i * 10);
    GRPPROFILER::Measure(10000000, 0, 0);
  }
  int32_t history[9];
  ASSERT_EQ(GRPPROFILER::GetHistory(history), 9);
  EXPECT_EQ(history[0], 2);
  EXPECT_EQ(history[8], 10);
  EXPECT_DOUBLE_EQ(GRPPROFILER::GetAverage(), 6.0);
}

TEST(GrpProfiler, BeginFrameClearsTheFrameCounters)
{
  GRPPROFILER::frame.drawCalls = 5;
  GRPPROFILER::frame.programSwitches = 2;
  // The total runs on across tests, so only its growth can be checked.
  uint32_t total = GRPPROFILER::GetFramesInTotal();
  GRPPROFILER::BeginFrame();
  EXPECT_EQ(GRPPROFILER::frame.drawCalls, 0u);
  EXPECT_EQ(GRPPROFILER::frame.programSwitches, 0u);
  EXPECT_EQ(GRPPROFILER::GetFramesInTotal(), total + 1);
  MeasureAway();
}

TEST(GrpProfiler, IntervalZeroMeasuresNothing)
{
  GRPPROFILER::SetInterval(0);
  DrawFrames(5);
  // At least the five frames just drawn, so not zero; a measurement would set it to zero and show
  // up in the comparison.
  uint32_t before = GRPPROFILER::GetFramesInInterval();
  GRPPROFILER::ShowStatistics();
  EXPECT_EQ(GRPPROFILER::GetFramesInInterval(), before) << "no measurement resets the frame count";
  GRPPROFILER::SetInterval(10);
  // The first call makes the timer; ten seconds have not passed yet.
  GRPPROFILER::ShowStatistics();
  EXPECT_EQ(GRPPROFILER::GetFramesInInterval(), before);
  GRPPROFILER::Release();
  // The frames drawn here are measured away: the next test counts its own.
  GRPPROFILER::Measure(10000000, 0, 0);
}

TEST(GrpProfiler, LineIsNotLoggedByDefault)
{
  LOGCAPTURE log;
  DrawFrames(10);
  GRPPROFILER::Measure(10000000, 1, 2);
  EXPECT_TRUE(log.GetLines().empty());
  EXPECT_NE(strstr(GRPPROFILER::GetLine(), "Memory:1 - 2"), nullptr);
}

// The values are nearly all different, so two fields swapped in the line would show. The 99 scene
// renders have no place in it.
TEST(GrpProfiler, LineShowsEveryValueInItsPlace)
{
  // These are globals that other code counts in. The checks below are EXPECTs, which carry on
  // after a failure, so the values are put back either way.
  GRPGLSTATE saved = grpglState;
  const int32_t meshesMade = GRPPROFILER::meshesMade;
  const int32_t liveSoundSources = GRPPROFILER::liveSoundSources;
  grpglState.highestTexture = 11;
  grpglState.liveBufferCount = 15;
  grpglState.highestBuffer = 16;
  grpglState.liveRenderbuffers = 20;
  grpglState.framebuffersMade = 21;
  GRPPROFILER::meshesMade = 22;
  GRPPROFILER::liveSoundSources = 17;
  DrawFrames(40);
  GRPPROFILERFRAME& f = GRPPROFILER::frame;
  f.drawables = 5;
  f.nodes = 6;
  f.triangles = 7;
  f.programSwitches = 8;
  f.bufferBinds = 9;
  f.textureBinds = 10;
  f.stateChanges = 12;
  f.drawCalls = 13;
  f.passes = 14;
  f.sceneRenders = 99;
  // 40 frames in 4 s: 10 per second, 100 ms each.
  GRPPROFILER::Measure(4000000, 18, 19);
  char expected[200];
  snprintf(expected, sizeof(expected),
           "F(t) [100.00/40], F(r) [ 10 ], F(a) [ %.2f ] E: 0005 N: 0006 F: 00007 S:08 B:09 T:10/11 R:12 M:00 "
           "Dc:013 P:14 Meshes:15/16  Si:17 Memory:18 - 19 R:20 F:21 M:22",
           GRPPROFILER::GetAverage());
  EXPECT_STREQ(GRPPROFILER::GetLine(), expected);
  grpglState = saved;
  GRPPROFILER::meshesMade = meshesMade;
  GRPPROFILER::liveSoundSources = liveSoundSources;
  GRPPROFILER::frame.Reset();
}

// Meshes and nodes made and deleted on several threads at once (as a loader
// thread does beside the main one): no count is lost.
TEST(GrpProfiler, CountersKeepEveryNodeAndMeshMadeOnAnyThread)
{
  const int threads = 4;
  const int count = 20000;
  const int32_t meshes0 = GRPPROFILER::meshesMade;
  const int32_t nodes0 = GRPPROFILER::frame.nodes;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++)
    workers.emplace_back([] {
      // The lambda can read count without capturing it, as it is a constant known at compile time.
      for (int i = 0; i < count; i++)
      {
        GRPMESH* mesh = new GRPMESH();
        GRPNODE* node = new GRPNODE();
        delete node;
        delete mesh;
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  // Meshes made is a running total that deletion does not lower, so 4 * 20000 = 80000 are
  // expected, while the node count falls with each delete and must return to where it began. Both
  // are compared with their starting values, as earlier tests may have left them above zero.
  EXPECT_EQ(GRPPROFILER::meshesMade - meshes0, threads * count);
  EXPECT_EQ(GRPPROFILER::frame.nodes - nodes0, 0);
}
