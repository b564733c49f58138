#ifndef MOPRA_BENCH_BENCHWINDOW_H
#define MOPRA_BENCH_BENCHWINDOW_H

#include <cstdio>
#include <vector>

#include <GL/glew.h>

#include "foundation/grpmatrix.h"
#include "graphics/grpcontext.h"
#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

// The hidden window with a GL context that a benchmark draws into, made as
// the application makes it; false (with a line on stderr) without one.
inline bool OpenBenchWindow(int width, int height, GRPSCREEN*& screen, GRPCONTEXT*& context)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  screen = factory->CreateScreen();
  context = factory->CreateContext();
  screen->SetFullScreen(false);
  screen->Show(false);
  screen->SetSize(width, height);
  context->SetScreen(screen);
  if (context->Create())
    return true;
  fprintf(stderr, "no GL context (is there an X display?)\n");
  return false;
}

// A new "camera" block on binding point 0: projection, view, eye.
inline void WriteCameraBlock(const GRPMATRIX& projection, const GRPMATRIX& view, float x, float y, float z)
{
  uint32_t buffer = GRPGL::GenUniformBuffer();
  GRPGL::InitUniformBuffer(buffer, 2 * 64 + 16, 0);
  GRPGL::SetUniformBufferMatrix(0, projection.m);
  GRPGL::SetUniformBufferMatrix(64, view.m);
  GRPGL::SetUniformBufferVec3(128, x, y, z);
}

// Pixels of the frame that are not black: two ways of drawing the same
// frame must cover the same.
inline double CoveredPixels(int width, int height)
{
  std::vector<uint8_t> pixels((size_t)width * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  double covered = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] || pixels[i + 1] || pixels[i + 2])
      covered++;
  return covered;
}

#endif
