/*
 * Sums up drawing counters and a measured frame rate in one text line. BeginFrame counts the frame
 * and clears its counters; ShowStatistics waits until the interval has passed on its timer, then
 * hands the elapsed time to Measure, which works out the rates, formats the line and starts the
 * next count. The measuring state is one file-wide structure without a lock. Release drops the
 * timer, and a later ShowStatistics makes another.
 */
#include "graphics/grpprofiler.h"

#include <cstdio> // snprintf
#include <cstring>

#include "foundation/klogsink.h"
#include "graphics/grpglstate.h"
#include "platform/ksystem.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"

GRPPROFILERFRAME GRPPROFILER::frame;
std::atomic<int32_t> GRPPROFILER::meshesMade{0};
int32_t GRPPROFILER::liveSoundSources = 0;

namespace
{
const int HISTORY = 9;

struct PROFILER
{
  bool enabled = true;
  bool logging = false;
  int32_t interval = 10;
  uint32_t framesInInterval = 0;
  uint32_t framesInTotal = 0;
  double frameTime = 0;
  int32_t framesPerSecond = 0;
  int32_t history[HISTORY] = {};
  int32_t historyCount = 0;
  double average = 0;
  int32_t memory[2] = {0, 0};
  char line[200] = {};
  MOPRA::TIMER* timer = nullptr;
};

PROFILER P;

void AddToHistory(int32_t value)
{
  // Values are kept oldest first, and a full history drops its oldest: 1 to 9 average 5, and
  // adding 10 leaves 2 to 10, averaging 6. The count is at least 1 by the division below.
  if (P.historyCount < HISTORY)
    P.history[P.historyCount++] = value;
  else
  {
    memmove(P.history, P.history + 1, sizeof(int32_t) * (HISTORY - 1));
    P.history[HISTORY - 1] = value;
  }
  double sum = 0;
  for (int i = 0; i < P.historyCount; i++)
    sum += P.history[i];
  P.average = sum / P.historyCount;
}

void FormatLine()
{
  const GRPPROFILERFRAME& f = GRPPROFILER::frame;
  const GRPGLSTATE& gl = grpglState;
  // The counters are those of the frame in progress, not sums over the interval. snprintf cuts a
  // longer text at 199 characters and still terminates it.
  snprintf(P.line, sizeof(P.line),
           "F(t) [%2.2f/%2.2d], F(r) [ %d ], F(a) [ %2.2f ] E: %04d N: %04d F: %05d S:%02d B:%02d T:%02d/%02d R:%02d "
           "M:%02d Dc:%03d P:%d Meshes:%d/%d  Si:%d Memory:%d - %d R:%d F:%d M:%d",
           P.frameTime, (int)P.framesInInterval, (int)P.framesPerSecond, P.average, (int)f.drawables, (int)f.nodes,
           (int)f.triangles, (int)f.programSwitches, (int)f.bufferBinds, (int)f.textureBinds, (int)gl.highestTexture,
           (int)f.stateChanges, (int)f.unused, (int)f.drawCalls, (int)f.passes, (int)gl.liveBufferCount,
           (int)gl.highestBuffer, (int)GRPPROFILER::liveSoundSources, (int)P.memory[0], (int)P.memory[1],
           (int)gl.liveRenderbuffers, (int)gl.framebuffersMade, (int)GRPPROFILER::meshesMade);
}
} // namespace

void GRPPROFILER::BeginFrame()
{
  P.framesInInterval++;
  P.framesInTotal++;
  frame.Reset();
}

void GRPPROFILERFRAME::Reset()
{
  passes = sceneRenders = programSwitches = bufferBinds = textureBinds = stateChanges = unused = 0;
  triangles = drawCalls = drawables = emptyEntries = 0;
  nodes.store(0, std::memory_order_relaxed);
  nodeUpdates.store(0, std::memory_order_relaxed);
}

void GRPPROFILER::Measure(uint64_t elapsedMicroseconds, int32_t memory0, int32_t memory1)
{
  // Whole seconds: 600 frames in 10,500,000 microseconds count as 10 seconds and give 60 frames
  // per second, while the frame time uses the full span and gives 17.5 milliseconds.
  uint64_t seconds = elapsedMicroseconds / 1000000;
  // Keeps both divisions from zero. Without a frame or a full second, the previous rates and
  // history stay, but the line is still formatted and the count restarted.
  if (P.framesInInterval && seconds)
  {
    P.frameTime = (double)elapsedMicroseconds / P.framesInInterval / 1000.0;
    P.framesPerSecond = (int32_t)(P.framesInInterval / seconds);
    AddToHistory(P.framesPerSecond);
  }
  P.memory[0] = memory0;
  P.memory[1] = memory1;
  FormatLine();
  P.framesInInterval = 0;
}

void GRPPROFILER::ShowStatistics()
{
  if (!P.enabled)
    return;
  if (!P.timer)
  {
    P.timer = MOPRA::FACTORY::GetInstance()->CreateTimer();
    if (!P.timer)
      return;
  }
  // An interval of 0 turns measuring off. A negative one becomes a huge unsigned number and is not
  // reached either.
  if (P.interval == 0 || P.timer->GetElapsedSeconds() < (uint64_t)P.interval)
    return;
  uint32_t total = 0, available = 0;
  KSYSTEM* system = MOPRA::FACTORY::GetInstance()->GetSystem();
  if (system)
    system->GetMemory(total, available);
  Measure(P.timer->GetElapsedMicroseconds(), (int32_t)total, (int32_t)available);
  if (P.logging)
    KLOGSINK::Log("GRPPROFILER::ShowStatistics", 1, "%s", P.line);
  // Restarted together with the frame count that Measure has just cleared, so both cover the same
  // span.
  P.timer->Reset();
}

void GRPPROFILER::Release()
{
  delete P.timer;
  P.timer = nullptr;
}

void GRPPROFILER::SetEnabled(bool enabled)
{
  P.enabled = enabled;
}

void GRPPROFILER::SetLogging(bool on)
{
  P.logging = on;
}

void GRPPROFILER::SetInterval(int32_t seconds)
{
  P.interval = seconds;
}

int32_t GRPPROFILER::GetInterval()
{
  return P.interval;
}

const char* GRPPROFILER::GetLine()
{
  // The same buffer each time: the pointer stays valid, but the next Measure overwrites the text.
  return P.line;
}

double GRPPROFILER::GetFrameTime()
{
  return P.frameTime;
}

int32_t GRPPROFILER::GetFramesPerSecond()
{
  return P.framesPerSecond;
}

double GRPPROFILER::GetAverage()
{
  return P.average;
}

int32_t GRPPROFILER::GetHistory(int32_t* values)
{
  // The caller's array needs room for up to HISTORY values; null just asks for the count.
  if (values)
    memcpy(values, P.history, sizeof(int32_t) * P.historyCount);
  return P.historyCount;
}

uint32_t GRPPROFILER::GetFramesInInterval()
{
  return P.framesInInterval;
}

uint32_t GRPPROFILER::GetFramesInTotal()
{
  return P.framesInTotal;
}
