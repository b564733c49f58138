#ifndef MOPRA_GAME_SPAWNDECK_H
#define MOPRA_GAME_SPAWNDECK_H

#include <vector>

#include "game/card.h"
#include "game/droppedcard.h"
#include "game/gameclock.h"

class GAMERANDOM;

// The shuffled deck of the cards the next soldiers carry. A full deck is
// dealt before any card repeats.
class SPAWNDECK
{
public:
  // Dropped cards of this age (whole seconds) or older are retired at a build.
  static constexpr int RETIRE_SECONDS = 15;

  // For every suit and rank in order: retires the old dropped cards of that
  // card, then inserts the card at random % (size + 1).
  void Build(std::vector<DROPPEDCARD>& dropped, GAMECLOCK::TIME now, GAMERANDOM& random);
  // Removes and returns the first card; an empty deck gives a card with flag 0
  // and rank 0.
  CARD Draw();
  // The card of the next soldier: a new build first when the deck is empty.
  CARD Deal(std::vector<DROPPEDCARD>& dropped, GAMECLOCK::TIME now, GAMERANDOM& random);

  bool IsEmpty() const { return cards.empty(); }
  const std::vector<CARD>& GetCards() const { return cards; }

private:
  static void Retire(std::vector<DROPPEDCARD>& dropped, int suit, int rank, GAMECLOCK::TIME now);

  std::vector<CARD> cards;
};

#endif
