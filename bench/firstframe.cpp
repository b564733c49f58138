// Preloaded into a program whose start is measured: its first presented
// frame (SDL_GL_SwapWindow) writes the monotonic time in nanoseconds to the
// file FIRSTFRAME_FILE names and ends the program at once.
#include <SDL.h>

#include <time.h>   // clock_gettime
#include <unistd.h> // _exit

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(SDL_Window*)
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (const char* path = std::getenv("FIRSTFRAME_FILE"))
    if (FILE* file = std::fopen(path, "w"))
    {
      std::fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      std::fclose(file);
    }
  _exit(0);
}
