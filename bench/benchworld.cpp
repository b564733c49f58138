/*
 * Makes the window and its scene on the first Use, then runs each frame's draw between a clear and
 * a glFinish.
 */
#include "bench/benchworld.h"

#include <utility> // move

#include <GL/glew.h>

#include "bench/benchwindow.h"
#include "graphics/grpgl.h"

BENCHWORLD::BENCHWORLD(int width, int height, BUILD build, const char* skipReason)
  : width(width), height(height), build(std::move(build)), skipReason(skipReason)
{
}

bool BENCHWORLD::Use(benchmark::State& state)
{
  if (!made)
  {
    // Set before the attempt, so a failure is remembered and later benchmarks are skipped without
    // retrying.
    made = true;
    // The build runs only once the context exists.
    usable = OpenBenchWindow(width, height, screen, context) && build(*this);
  }
  if (!usable)
    state.SkipWithError(skipReason);
  return usable;
}

void BENCHWORLD::Frame(const std::function<void()>& draw)
{
  if (clearToBlack)
    GRPGL::SetClearColor(0, 0, 0, 1);
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw();
  glFinish();
}

void BENCHWORLD::Frames(benchmark::State& state, const std::function<void()>& draw)
{
  for (auto _ : state)
    Frame(draw);
}

double BENCHWORLD::GetCoveredPixels() const
{
  return CoveredPixels(width, height);
}
