#ifndef MOPRA_GAME_DROPPEDCARD_H
#define MOPRA_GAME_DROPPEDCARD_H

#include "game/card.h"
#include "game/gameclock.h"

namespace MOPRA
{
class OBJECT;
}

// A card a soldier left on the ground. Its card's flag set: it can still be
// picked up.
struct DROPPEDCARD
{
  CARD card;
  MOPRA::OBJECT* object = nullptr;
  GAMECLOCK::TIME dropTime;
};

#endif
