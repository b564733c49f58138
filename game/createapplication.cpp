#include <new> // std::nothrow

#include "app/mopraapplication.h"

// The game's factory hook. Until the game's own application exists, the
// program runs the engine application.
GRPAPPLICATION* CreateApplication()
{
  return new (std::nothrow) MOPRA::APPLICATION();
}
