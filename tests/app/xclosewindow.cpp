// Asks a top-level window to close, as a window manager does when the user
// clicks the close box (a WM_DELETE_WINDOW message).
// Usage: xclosewindow WINDOW (the decimal id xdotool prints).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: xclosewindow WINDOW\n");
    return 2;
  }
  Window window = (Window)std::strtoul(argv[1], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (!display || !window)
  {
    std::fprintf(stderr, "xclosewindow: no display or no window\n");
    return 2;
  }
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
