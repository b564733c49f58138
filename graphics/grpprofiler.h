#ifndef MOPRA_GRAPHICS_GRPPROFILER_H
#define MOPRA_GRAPHICS_GRPPROFILER_H

#include <atomic>
#include <cstdint>

// Counters of the frame being drawn; GRPPROFILER::BeginFrame sets them to 0.
// Nodes and meshes are made on loader threads too: their counters are
// atomic (relaxed: only the totals matter).
struct GRPPROFILERFRAME
{
  uint32_t passes = 0;           // "P:"
  uint32_t sceneRenders = 0;     // not shown
  uint32_t programSwitches = 0;  // "S:"
  uint32_t bufferBinds = 0;      // "B:"
  uint32_t textureBinds = 0;     // "T:"
  uint32_t stateChanges = 0;     // "R:"
  uint32_t unused = 0;           // "M:", never added to
  uint32_t triangles = 0;        // "F:"
  uint32_t drawCalls = 0;        // "Dc:"
  std::atomic<int32_t> nodes{0};        // "N:"
  std::atomic<uint32_t> nodeUpdates{0}; // not shown
  uint32_t drawables = 0;        // "E:"
  uint32_t emptyEntries = 0;     // not shown

  void Reset();
};

// Frame statistics: counters the drawing code adds to, a frame rate measured
// over an interval, and one line that sums both up. Main thread only, but
// for the atomic counters, which any thread adds to.
namespace GRPPROFILER
{
extern GRPPROFILERFRAME frame;
// Running totals kept by their owners (meshes made, live sound sources).
extern std::atomic<int32_t> meshesMade;
extern int32_t liveSoundSources;

void BeginFrame();
// Measures once per interval (on the platform timer) and formats the line.
void ShowStatistics();
// The measurement itself, over elapsedMicroseconds since the last one.
void Measure(uint64_t elapsedMicroseconds, int32_t memory0, int32_t memory1);
void SetEnabled(bool enabled);
void SetLogging(bool on);
void SetInterval(int32_t seconds);
int32_t GetInterval();
void Release();

const char* GetLine();
double GetFrameTime();
int32_t GetFramesPerSecond();
double GetAverage();
int32_t GetHistory(int32_t* values);
uint32_t GetFramesInInterval();
uint32_t GetFramesInTotal();
} // namespace GRPPROFILER

#endif
