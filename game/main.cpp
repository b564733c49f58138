#include "app/windows/kwindowsmain.h"

// The process entry: the main cycle, restarted in the same process while a
// run ends with a restart.
int main(int argc, char** argv)
{
  KWINDOWSMAIN cycle(argc, argv);
  return cycle.RunCycle();
}
