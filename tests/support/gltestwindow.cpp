#include "tests/support/gltestwindow.h"

#include <GL/glew.h>
#include <stb/stb_image_write.h>

#include "graphics/grpcontext.h"
#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
GLTESTWINDOW* instance = nullptr;
bool tried = false;
std::string error;
} // namespace

GLTESTWINDOW* GLTESTWINDOW::Get()
{
  if (tried)
    return instance;
  tried = true;
  // Made as the application makes them: through the graphics factory.
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPSCREEN* screen = factory ? factory->CreateScreen() : nullptr;
  GRPCONTEXT* context = factory ? factory->CreateContext() : nullptr;
  if (!screen || !context)
  {
    error = "the graphics factory made no screen or context";
    delete screen;
    delete context;
    return nullptr;
  }
  screen->SetFullScreen(false);
  screen->Show(false);
  screen->SetPosition(0, 0);
  screen->SetSize(WIDTH, HEIGHT);
  context->SetScreen(screen);
  context->SetMultisampling(0);
  if (!context->Create())
  {
    error = "the engine's context could not be made (is there an X display?)";
    delete context;
    delete screen;
    return nullptr;
  }
  instance = new GLTESTWINDOW();
  instance->screen = screen;
  instance->context = context;
  return instance;
}

const std::string& GLTESTWINDOW::GetError()
{
  return error;
}

std::vector<uint8_t> GLTESTWINDOW::ReadPixels(int x, int y, int width, int height)
{
  std::vector<uint8_t> pixels((size_t)width * height * 4);
  glFinish();
  GRPGL::SetReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GRPGL::ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void GLTESTWINDOW::ReadPixel(int x, int y, uint8_t rgba[4])
{
  std::vector<uint8_t> pixel = ReadPixels(x, y, 1, 1);
  for (int i = 0; i < 4; i++)
    rgba[i] = pixel[i];
}

bool GLTESTWINDOW::WritePNG(const std::string& path, int x, int y, int width, int height)
{
  std::vector<uint8_t> pixels = ReadPixels(x, y, width, height);
  // The window's alpha is whatever the passes left (often 0): the picture
  // is saved opaque so that it shows as drawn.
  for (size_t i = 3; i < pixels.size(); i += 4)
    pixels[i] = 255;
  // GL gives the bottom row first; PNG wants the top row first.
  // The switch is process-wide: set back, so that the engine's own PNG
  // writing is not flipped too.
  stbi_flip_vertically_on_write(1);
  bool written = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
  stbi_flip_vertically_on_write(0);
  return written;
}

void GLTEST::SetUp()
{
  window = GLTESTWINDOW::Get();
  ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  // Through the GL layer, so that its cache stays true.
  GRPGL::UnbindFramebuffer();
  GRPGL::SetViewportRect(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  GRPGL::SetClearColor(0, 0, 0, 1);
  // What an earlier test's frame left must not keep the clear from the
  // whole window.
  GRPGL::SetColorMask(true, true, true, true, true);
  GRPGL::SetDepthMask(true);
  GRPGL::SetStencilTest(false);
  GRPGL::ResetScissor();
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
