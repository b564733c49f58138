#ifndef MOPRA_GAME_PLAYERCARDS_H
#define MOPRA_GAME_PLAYERCARDS_H

// The hand and level-up cards as the heroine's input reaches them. The game
// gives one to the heroine; without one she only reads her targets.
class PLAYERCARDS
{
public:
  virtual ~PLAYERCARDS() = default;
  // True while the bonus cards are offered and none is taken yet: the
  // heroine keeps her targets.
  virtual bool HandleBonusPick() = 0;
  // True when the click went to a hand card.
  virtual bool ClickHandCard() = 0;
  // Takes the dropped cards she stands on into the hand.
  virtual void PickUpCards() = 0;
};

#endif
