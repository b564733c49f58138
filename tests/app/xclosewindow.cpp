// Asks the top-level window of an X11 class to close, as a window manager
// does when the user clicks the close box (a WM_DELETE_WINDOW message).
// Usage: xclosewindow CLASS. Exit status 0 when a window got the request.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace
{
bool HasClass(Display* display, Window window, const char* name)
{
  XClassHint hint;
  if (!XGetClassHint(display, window, &hint))
    return false;
  bool match = (hint.res_class && std::strcmp(hint.res_class, name) == 0) ||
               (hint.res_name && std::strcmp(hint.res_name, name) == 0);
  if (hint.res_name)
    XFree(hint.res_name);
  if (hint.res_class)
    XFree(hint.res_class);
  return match;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: xclosewindow CLASS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display)
  {
    std::fprintf(stderr, "xclosewindow: no display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int sent = 0;
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  if (XQueryTree(display, root, &root, &parent, &children, &count))
  {
    for (unsigned int i = 0; i < count; i++)
    {
      if (!HasClass(display, children[i], argv[1]))
        continue;
      XEvent event = {};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = (long)deleteWindow;
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, children[i], False, NoEventMask, &event);
      sent++;
    }
    if (children)
      XFree(children);
  }
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
