#include "platform/os/oswindow.h"

#include <SDL.h>

#include <vector>

namespace
{
// Formats found by ChoosePixelFormat; index i + 1 names entry i.
std::vector<OSWINDOW::PIXELFORMAT> chosenFormats;
int cursorCounter = 0;
const char* quitKey = "mopra.quitOnClose";
}

OSWINDOW::~OSWINDOW()
{
  Destroy();
}

bool OSWINDOW::StartVideo()
{
  if (SDL_WasInit(SDL_INIT_VIDEO))
    return true;
  // A window class is a client-side affair here: keep X11, never Wayland.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool OSWINDOW::RegisterClass(const char* className)
{
  // SDL reads the class name when its video system starts.
  if (className && className[0])
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
  return StartVideo();
}

bool OSWINDOW::GetDesktopSize(int* width, int* height)
{
  if (!StartVideo())
    return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
    return false;
  if (width)
    *width = mode.w;
  if (height)
    *height = mode.h;
  return true;
}

bool OSWINDOW::HasDisplayMode(int width, int height, int bitsPerPixel)
{
  if (!StartVideo())
    return false;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++)
  {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0)
      continue;
    // A 32-bit request is met by 24 colour bits in 4-byte pixels.
    int bits = (int)SDL_BYTESPERPIXEL(mode.format) * 8;
    if (mode.w == width && mode.h == height && (bits == bitsPerPixel || (int)SDL_BITSPERPIXEL(mode.format) == bitsPerPixel))
      return true;
  }
  return false;
}

bool OSWINDOW::ApplyFormat(const PIXELFORMAT& format)
{
  int channel = format.colorBits >= 24 ? 8 : format.colorBits / 3;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, format.accelerated);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.sampleBuffers);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
  // The engine needs the compatibility features (point sprites, per-face
  // polygon mode, classic GLSL) of a 3.3 or later context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  return true;
}

int OSWINDOW::ChoosePixelFormat(const PIXELFORMAT& format)
{
  if (!StartVideo())
    return 0;
  ApplyFormat(format);
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe)
    return 0;
  SDL_DestroyWindow(probe);
  chosenFormats.push_back(format);
  return (int)chosenFormats.size();
}

bool OSWINDOW::GetPixelFormat(int index, PIXELFORMAT* format)
{
  if (index < 1 || index > (int)chosenFormats.size())
    return false;
  if (format)
    *format = chosenFormats[index - 1];
  return true;
}

int OSWINDOW::ShowCursor(bool show)
{
  cursorCounter += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursorCounter;
}

bool OSWINDOW::IsQuitOnClose(uint32_t windowID)
{
  SDL_Window* window = SDL_GetWindowFromID(windowID);
  return window && SDL_GetWindowData(window, quitKey) != nullptr;
}

void OSWINDOW::SwapWindow(uint32_t windowID)
{
  SDL_Window* window = SDL_GetWindowFromID(windowID);
  if (window && SDL_GL_GetCurrentContext())
    SDL_GL_SwapWindow(window);
}

bool OSWINDOW::Create(int x, int y, int width, int height, bool fullScreen, const PIXELFORMAT& format)
{
  Destroy();
  if (!StartVideo())
    return false;
  if (fullScreen && !HasDisplayMode(width, height, format.colorBits))
    return false;
  ApplyFormat(format);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (fullScreen)
    flags |= SDL_WINDOW_FULLSCREEN;
  window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!window)
    return false;
  if (fullScreen)
  {
    SDL_DisplayMode mode;
    SDL_zero(mode);
    mode.w = width;
    mode.h = height;
    SDL_DisplayMode closest;
    if (!SDL_GetClosestDisplayMode(0, &mode, &closest) || SDL_SetWindowDisplayMode(window, &closest) != 0)
    {
      Destroy();
      return false;
    }
  }
  this->fullScreen = fullScreen;
  this->format = format;
  return true;
}

void OSWINDOW::Destroy()
{
  if (!window)
    return;
  // SDL restores the desktop's display mode when a full-screen window goes.
  SDL_DestroyWindow(window);
  window = nullptr;
  fullScreen = false;
}

bool OSWINDOW::SetPosition(int x, int y)
{
  if (!window)
    return false;
  SDL_SetWindowPosition(window, x, y);
  return true;
}

bool OSWINDOW::GetPosition(int* x, int* y) const
{
  if (!window)
    return false;
  SDL_GetWindowPosition(window, x, y);
  return true;
}

bool OSWINDOW::SetClientSize(int width, int height)
{
  if (!window)
    return false;
  // SDL sizes are client sizes already; the frame is the window manager's.
  SDL_SetWindowSize(window, width, height);
  // Mesa's X11 surfaces take a new size at a buffer swap: one now, so that
  // the next frame draws and clears the whole client area (the swap shows
  // the frame the back buffer holds, the last one drawn).
  if (SDL_GL_GetCurrentWindow() == window)
    SDL_GL_SwapWindow(window);
  return true;
}

bool OSWINDOW::GetClientSize(int* width, int* height) const
{
  if (!window)
    return false;
  SDL_GetWindowSize(window, width, height);
  return true;
}

bool OSWINDOW::Show(bool visible)
{
  if (!window)
    return false;
  bool was = IsShown();
  if (visible)
    SDL_ShowWindow(window);
  else
    SDL_HideWindow(window);
  return was;
}

bool OSWINDOW::IsShown() const
{
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void OSWINDOW::Raise()
{
  if (!window || !IsShown())
    return;
  SDL_RaiseWindow(window);
}

void OSWINDOW::SwapBuffers()
{
  if (window)
    SDL_GL_SwapWindow(window);
}

void OSWINDOW::SetQuitOnClose(bool on)
{
  if (window)
    SDL_SetWindowData(window, quitKey, on ? (void*)window : nullptr);
}

uint32_t OSWINDOW::GetID() const
{
  return window ? SDL_GetWindowID(window) : 0;
}

void OSWINDOW::SetTitle(const char* utf8)
{
  title = utf8 ? utf8 : "";
  if (window)
    SDL_SetWindowTitle(window, title.c_str());
}

const char* OSWINDOW::GetTitle() const
{
  return window ? SDL_GetWindowTitle(window) : title.c_str();
}

const char* OSWINDOW::GetError()
{
  return SDL_GetError();
}
