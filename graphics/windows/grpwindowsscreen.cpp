/*
 * Owns the game's OS window and keeps the screen's size, position, visibility and handle in step
 * with it. The window is made twice: Create opens one for a temporary GL context, Destroy removes
 * it, and RecreateWindow opens the final one with the pixel format index set in between. Both go
 * through CreateWIN32Window, steered by the procedure and pixelFormatIndex fields.
 */
#include "graphics/windows/grpwindowsscreen.h"

#include <string>

#include "foundation/klogsink.h"

GRPWINDOWSSCREEN::GRPWINDOWSSCREEN()
{
  className.Set(u"MopraScreen");
  InitWindowClass();
  int w = 0, h = 0;
  if (OSWINDOW::GetDesktopSize(&w, &h))
  {
    width = desktopWidth = w;
    height = desktopHeight = h;
  }
}

GRPWINDOWSSCREEN::~GRPWINDOWSSCREEN()
{
  // Shares the non-virtual helper with Destroy, since a virtual call from a destructor would not
  // reach a derived class.
  ReleaseWindow();
}

void GRPWINDOWSSCREEN::InitWindowClass()
{
  procedure = PROCEDURE_FINAL;
  // The class name must be known before the video system starts.
  std::string name = className.ConvertToStdString();
  OSWINDOW::RegisterClass(name.c_str());
}

bool GRPWINDOWSSCREEN::Create()
{
  KLOGSINK::Log("GRPWINDOWSSCREEN::Create", 0, "Creating Window");
  procedure = PROCEDURE_FIRST;
  return CreateWIN32Window();
}

bool GRPWINDOWSSCREEN::RecreateWindow()
{
  procedure = PROCEDURE_FINAL;
  CreateWIN32Window();
  // The new window takes over the visibility last asked for.
  Show(visible);
  // The surface format was fixed when the window was made.
  return window.IsCreated() && OSWINDOW::GetPixelFormat(pixelFormatIndex, nullptr);
}

bool GRPWINDOWSSCREEN::CreateWIN32Window()
{
  const char* source = "GRPWINDOWSSCREEN::CreateWIN32Window";
  std::string name = className.ConvertToStdString();
  OSWINDOW::RegisterClass(name.c_str());
  int w = 0, h = 0;
  // Only the desktop size is refreshed; the window's width and height stay as set.
  if (OSWINDOW::GetDesktopSize(&w, &h))
  {
    desktopWidth = w;
    desktopHeight = h;
  }
  OSWINDOW::PIXELFORMAT format = descriptor;
  // An index of 0 means that no format has been chosen yet, and the descriptor is used as it
  // stands.
  if (pixelFormatIndex > 0)
    OSWINDOW::GetPixelFormat(pixelFormatIndex, &format);

  if (fullScreen)
  {
    KLOGSINK::Log(source, 0, "Entering Fullscreen MODE");
    if (!OSWINDOW::HasDisplayMode(width, height, bitsPerPixel))
    {
      KLOGSINK::Log(source, 4, "the display has no full-screen mode of %d x %d", width, height);
      return false;
    }
    KLOGSINK::Log(source, 0, "Creating Window");
    window.Create(0, 0, width, height, true, format);
    KLOGSINK::Log(source, 0, "Resizing Window");
  }
  else
  {
    KLOGSINK::Log(source, 0, "Entering Windowed mode");
    if (!window.Create(x, y, width, height, false, format))
    {
      KLOGSINK::Log(source, 4, "the window of %d x %d at (%d, %d) could not be made: %s", width, height, x, y,
                    OSWINDOW::GetError());
      return false;
    }
  }
  // Catches a failed full-screen window, whose result is not tested in its branch.
  if (!window.IsCreated())
    return false;
  Resize(width, height);

  handle = window.GetHandle();
  window.Raise();
  SetPosition(x, y);
  // The temporary window must be able to go without ending the program.
  window.SetQuitOnClose(procedure == PROCEDURE_FINAL);
  created = true;
  mainWindow = &handle;
  return true;
}

bool GRPWINDOWSSCREEN::ChooseValidPixelFormat()
{
  descriptor = OSWINDOW::PIXELFORMAT();
  descriptor.colorBits = bitsPerPixel;
  descriptor.depthBits = 16;
  descriptor.doubleBuffer = true;
  // Only tests that such a format exists: the index found is not stored, so pixelFormatIndex keeps
  // its value.
  if (OSWINDOW::ChoosePixelFormat(descriptor))
    return true;
  KLOGSINK::Log("GRPWINDOWSSCREEN::ChooseValidPixelFormat", 4, "Unable to find a suitable pixel format!!");
  return false;
}

bool GRPWINDOWSSCREEN::Update()
{
  window.SwapBuffers();
  return true;
}

void GRPWINDOWSSCREEN::ReleaseWindow()
{
  window.Destroy();
  created = false;
  // mainWindow can point at this object's handle member, so it must not outlive it; a pointer to
  // another handle is left alone.
  if (mainWindow == &handle)
    mainWindow = nullptr;
  handle = nullptr;
}

bool GRPWINDOWSSCREEN::Destroy()
{
  ReleaseWindow();
  return true;
}

void GRPWINDOWSSCREEN::SetPosition(int32_t x, int32_t y)
{
  window.SetPosition(x, y);
  GRPSCREEN::SetPosition(x, y);
}

bool GRPWINDOWSSCREEN::Resize(int32_t width, int32_t height)
{
  window.SetClientSize(width, height);
  return SetSize(width, height);
}

bool GRPWINDOWSSCREEN::ShowCursor(bool show)
{
  OSWINDOW::ShowCursor(show);
  return true;
}

bool GRPWINDOWSSCREEN::Show(bool show)
{
  visible = show;
  return window.Show(show);
}

void GRPWINDOWSSCREEN::SetTitle(const GRPSTRING& text)
{
  GRPSCREEN::SetTitle(text);
  window.SetTitle(text.ConvertToStdString().c_str());
}
