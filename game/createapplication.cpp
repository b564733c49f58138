#include <new> // std::nothrow

#include "app/kmain.h"
#include "game/nivragame.h"

// The game's factory hook: the run's application is the game (the engine
// says nothing when there is none: the game's one line).
GRPAPPLICATION* CreateApplication()
{
  GRPAPPLICATION* game = new (std::nothrow) NIVRAGAME();
  if (!game)
    KMAIN::ReportNoMemory();
  return game;
}
