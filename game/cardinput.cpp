/*
 * Forwards each card call to the one PLAYER, looking the mouse up anew every time.
 */
#include "game/cardinput.h"

#include "game/nivragame.h"
#include "game/player.h"

namespace
{
// Null while there is no game; PLAYER is then handed that null.
INPDEVICE* Mouse()
{
  NIVRAGAME* game = NIVRAGAME::Get();
  return game ? game->GetMouse() : nullptr;
}
} // namespace

CARDINPUT& CARDINPUT::Get()
{
  static CARDINPUT input;
  return input;
}

bool CARDINPUT::HandleBonusPick()
{
  return PLAYER::Get().HandleBonusPick(Mouse());
}

bool CARDINPUT::ClickHandCard()
{
  return PLAYER::Get().ClickHandCard(Mouse());
}

void CARDINPUT::PickUpCards()
{
  PLAYER::Get().PickUpCards();
}
