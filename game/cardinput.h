#ifndef MOPRA_GAME_CARDINPUT_H
#define MOPRA_GAME_CARDINPUT_H

#include "game/playercards.h"

// The game's hand and level-up cards under the heroine's steps and the
// application's mouse.
class CARDINPUT : public PLAYERCARDS
{
public:
  bool HandleBonusPick() override;
  bool ClickHandCard() override;
  void PickUpCards() override;

  // The one the game gives the heroine.
  static CARDINPUT& Get();
};

#endif
