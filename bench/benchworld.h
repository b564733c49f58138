#ifndef MOPRA_BENCH_BENCHWORLD_H
#define MOPRA_BENCH_BENCHWORLD_H

#include <functional>

#include <benchmark/benchmark.h>

class GRPCONTEXT;
class GRPSCREEN;

// What a drawing benchmark program shares among its benchmarks: the hidden
// window and the scene its build function makes there, both made when the
// first benchmark asks. Without a GL context, or when the build fails, every
// benchmark that asks is skipped.
class BENCHWORLD
{
public:
  using BUILD = std::function<bool(BENCHWORLD&)>;

  BENCHWORLD(int width, int height, BUILD build, const char* skipReason = "no GL context");

  // True when the world is there to draw; false with the benchmark skipped.
  bool Use(benchmark::State& state);
  // Frames clear to black (the default) or, for a renderer whose passes set
  // their own, to the colour GL holds.
  void SetClearToBlack(bool value) { clearToBlack = value; }
  // One frame: colour and depth cleared, draw, then glFinish so that the
  // time includes the rasteriser's.
  void Frame(const std::function<void()>& draw);
  // One frame per iteration of the benchmark's timed loop.
  void Frames(benchmark::State& state, const std::function<void()>& draw);
  // Pixels of the window that are not black.
  double GetCoveredPixels() const;

  GRPSCREEN* GetScreen() const { return screen; }
  GRPCONTEXT* GetContext() const { return context; }

private:
  int width;
  int height;
  BUILD build;
  const char* skipReason;
  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
  bool made = false;
  bool usable = false;
  bool clearToBlack = true;
};

#endif
