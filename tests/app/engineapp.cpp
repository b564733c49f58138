// The engine's own application as a program: the window, the log and the
// ways a run ends, without the game.
#include <new> // nothrow

#include "app/mopraapplication.h"
#include "app/windows/kwindowsmain.h"

GRPAPPLICATION* CreateApplication()
{
  return new (std::nothrow) MOPRA::APPLICATION();
}

int main(int argc, char** argv)
{
  KWINDOWSMAIN cycle(argc, argv);
  return cycle.RunCycle();
}
