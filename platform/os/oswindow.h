#ifndef MOPRA_PLATFORM_OS_OSWINDOW_H
#define MOPRA_PLATFORM_OS_OSWINDOW_H

#include <cstdint>
#include <string>

struct SDL_Window;

// A native top-level window with an OpenGL surface (SDL2, X11 driver).
// Windows are made hidden; the GL surface format is fixed when the window
// is made, so a different format means a new window.
class OSWINDOW
{
public:
  // What the window's GL surface must offer. Sizes are minimums in bits;
  // accelerated: 1 required, -1 don't care.
  struct PIXELFORMAT
  {
    int colorBits = 32;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
    bool doubleBuffer = true;
    int accelerated = -1;
    int sampleBuffers = 0;
    int samples = 0;
  };

  OSWINDOW() = default;
  ~OSWINDOW();
  OSWINDOW(const OSWINDOW&) = delete;
  OSWINDOW& operator=(const OSWINDOW&) = delete;

  // The class name becomes the X11 window class (WM_CLASS) of the windows
  // made from now on. Starts the video system when it is not running.
  static bool RegisterClass(const char* className);
  static bool GetDesktopSize(int* width, int* height);
  // True when the display offers a full-screen mode of this size and depth.
  static bool HasDisplayMode(int width, int height, int bitsPerPixel);
  // Looks for a surface format the display offers, by making a hidden probe
  // window with it. Returns the format's index (1 or more), or 0 when none.
  static int ChoosePixelFormat(const PIXELFORMAT& format);
  static bool GetPixelFormat(int index, PIXELFORMAT* format);
  // The cursor's display counter: the cursor shows while it is 0 or more.
  // Returns the new counter.
  static int ShowCursor(bool show);
  // Whether closing the window with this id should end the program.
  static bool IsQuitOnClose(uint32_t windowID);
  // Presents the window with this id (a repaint request from the system).
  static void SwapWindow(uint32_t windowID);
  // Why the last call of the window system failed.
  static const char* GetError();

  // Makes the window, hidden, with a client area of width x height.
  // Full screen switches the display to that mode; false when it cannot.
  bool Create(int x, int y, int width, int height, bool fullScreen, const PIXELFORMAT& format);
  void Destroy();
  bool IsCreated() const { return window != nullptr; }
  bool IsFullScreen() const { return fullScreen; }

  bool SetPosition(int x, int y);
  bool GetPosition(int* x, int* y) const;
  bool SetClientSize(int width, int height);
  bool GetClientSize(int* width, int* height) const;
  // Returns whether the window was visible before.
  bool Show(bool visible);
  bool IsShown() const;
  // Brings the window to the front and gives it the keyboard focus.
  void Raise();
  void SwapBuffers();
  void SetQuitOnClose(bool on);
  // The title the window manager shows (UTF-8); kept for windows made later.
  void SetTitle(const char* utf8);
  const char* GetTitle() const;

  SDL_Window* GetHandle() const { return window; }
  uint32_t GetID() const;
  const PIXELFORMAT& GetFormat() const { return format; }

private:
  static bool StartVideo();
  static bool ApplyFormat(const PIXELFORMAT& format);

  SDL_Window* window = nullptr;
  bool fullScreen = false;
  std::string title;
  PIXELFORMAT format;
};

#endif
