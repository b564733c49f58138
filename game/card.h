#ifndef MOPRA_GAME_CARD_H
#define MOPRA_GAME_CARD_H

// Suits: 0 heart, 1 diamond, 2 spade, 3 club. Ranks 1 to 13.
enum CARD_SUIT
{
  CARD_SUIT_HEART = 0,
  CARD_SUIT_DIAMOND = 1,
  CARD_SUIT_SPADE = 2,
  CARD_SUIT_CLUB = 3
};

// One card: a spawn-deck entry (flag 0), an enemy's card (flag 1) or a hand
// slot (flag = occupied).
struct CARD
{
  int flag = 0;
  int rank = 0;
  int suit = 0;
  bool selected = false;

  // The frame of the 13 x 4 card sheet that shows this card.
  int GetFrame() const { return suit * 13 + rank; }
};

#endif
