#include <new> // std::nothrow

#include "game/nivragame.h"

// The game's factory hook: the run's application is the game.
GRPAPPLICATION* CreateApplication()
{
  return new (std::nothrow) NIVRAGAME();
}
