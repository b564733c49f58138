/*
 * Makes the window's OpenGL context in two rounds. Create opens a temporary window and context,
 * loads the GL entry points, picks a pixel format, then destroys both and builds the final pair
 * with that format. Entry points and GRPGL state are set up again in the second round, because the
 * final context is a new one. Destroy also drops the remembered buffer bindings, and IsLost only
 * asks whether any context is current.
 */
#include "graphics/windows/grpwindowscontext.h"

#include <GL/glew.h>

#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/windows/grpwindowsscreen.h"

namespace
{
const char* SOURCE = "GRPWINDOWSCONTEXT::Create";

// Accelerated, with alpha, depth 16, stencil 8 and the asked samples.
OSWINDOW::PIXELFORMAT FirstFormat(int32_t multisampling)
{
  OSWINDOW::PIXELFORMAT format;
  format.colorBits = 32;
  format.alphaBits = 8;
  format.depthBits = 16;
  format.stencilBits = 8;
  format.doubleBuffer = true;
  format.accelerated = 1;
  // A multisampling of 4 asks for one sample buffer with 4 samples; 0 or less asks for none.
  format.sampleBuffers = multisampling > 0 ? 1 : 0;
  format.samples = multisampling > 0 ? multisampling : 0;
  return format;
}

// The fallback: depth 24, stencil 8, nothing else asked.
OSWINDOW::PIXELFORMAT SecondFormat()
{
  OSWINDOW::PIXELFORMAT format;
  format.colorBits = 32;
  format.alphaBits = 0;
  format.depthBits = 24;
  format.stencilBits = 8;
  format.doubleBuffer = true;
  return format;
}
} // namespace

GRPWINDOWSCONTEXT::~GRPWINDOWSCONTEXT()
{
  context.Delete();
}

bool GRPWINDOWSCONTEXT::Create(int32_t unused)
{
  KLOGSINK::Log(SOURCE, 0, "Creating OpenGL context");
  // A null screen or one of another class ends here, before any window is made.
  GRPWINDOWSSCREEN* windowsScreen = dynamic_cast<GRPWINDOWSSCREEN*>(screen);
  if (!windowsScreen)
    return false;

  // The first window with the legacy format carries a temporary context.
  windowsScreen->Create();
  windowsScreen->ChooseValidPixelFormat();
  if (!context.Create(windowsScreen->GetOSWindow()) || !OSGLCONTEXT::LoadEntryPoints())
  {
    KLOGSINK::Log(SOURCE, 4, "GL init failed!");
    return false;
  }

  int index = OSWINDOW::ChoosePixelFormat(FirstFormat(multisampling));
  if (!index)
  {
    KLOGSINK::Log(SOURCE, 4, "Invalid Pixel Format! Try back...");
    index = OSWINDOW::ChoosePixelFormat(SecondFormat());
    if (!index)
    {
      KLOGSINK::Log(SOURCE, 4, "\n\n\n\nInvalid Pixel Format!");
      return false;
    }
  }

  // The temporary context reads its version while its window still exists.
  GRPGL::Init();
  KLOGSINK::Log(SOURCE, 4, "Opengl valido %d.%d\n", GRPGL::GetState().major, GRPGL::GetState().minor);

  // Stored before RecreateWindow, which builds the final window from this index. The temporary
  // context is deleted before the window it was made on.
  windowsScreen->SetPixelFormatIndex(index);
  Destroy();
  windowsScreen->Destroy();
  windowsScreen->RecreateWindow();

  if (!context.Create(windowsScreen->GetOSWindow()))
  {
    KLOGSINK::Log(SOURCE, 4, "GL init failed!");
    return false;
  }
  int32_t x = 0, y = 0;
  windowsScreen->GetPosition(&x, &y);
  windowsScreen->SetPosition(x, y);
  if (!OSGLCONTEXT::LoadEntryPoints())
  {
    KLOGSINK::Log(SOURCE, 4, "GL init failed!");
    return false;
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  KLOGSINK::Log(SOURCE, 4, "Version solicitada: %d.%d \n", major, minor);
  GRPGL::Init();
  return true;
}

bool GRPWINDOWSCONTEXT::Destroy()
{
  if (context.IsCreated())
  {
    context.Delete();
    // Bindings remembered from the deleted context mean nothing in the next one; kept, they could
    // make a needed bind look already done.
    GRPGL::ForgetBufferBindings();
  }
  return true;
}

bool GRPWINDOWSCONTEXT::IsLost()
{
  return !OSGLCONTEXT::IsAnyCurrent();
}
