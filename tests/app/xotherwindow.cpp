// Another program's window of the game's class on the display, as a
// developer's own game would be, so that a test must tell its own window
// from it. It shows a 200 x 150 window at (1000, 800), prints its id once
// the server has it and stays until the process named by PID ends.
// Usage: xotherwindow PID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal> // kill
#include <cstdio>
#include <cstdlib>
#include <unistd.h> // usleep

int main(int argc, char** argv)
{
  pid_t watched = argc > 1 ? (pid_t)std::strtol(argv[1], nullptr, 10) : 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display || watched <= 0)
  {
    std::fprintf(stderr, "usage: xotherwindow PID (with a display)\n");
    return 2;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1000, 800, 200, 150, 0, 0, 0);
  XClassHint hint;
  char name[] = "MopraScreen";
  hint.res_name = name;
  hint.res_class = name;
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, "Mopra Engine");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("%lu\n", (unsigned long)window);
  std::fflush(stdout);
  while (kill(watched, 0) == 0)
    usleep(100000);
  XCloseDisplay(display);
  return 0;
}
