#ifndef MOPRA_GAME_HAND_H
#define MOPRA_GAME_HAND_H

#include <string>
#include <vector>

#include "game/card.h"

namespace MOPRA
{
class OBJECT;
}

// The heroine's five-card hand: slot j's card lies at x = j in the hand
// scene. Selected cards are scored as a poker hand.
class HAND
{
public:
  static constexpr int SLOTS = 5;

  std::vector<CARD> slots;
  std::vector<MOPRA::OBJECT*> objects;
  std::string name;
  int score = 0;

  // Sets name and score from the occupied, selected slots.
  void Evaluate();
  // Puts a picked-up card, selected, into the first slot that is empty or not
  // selected. False when all five are held and selected.
  bool Take(int suit, int rank);
  // Scores the selection and empties the played slots; the score, or 0 (and
  // nothing changes) when nothing scores.
  int Play();

private:
  bool TakesPart(size_t slot) const;
  bool IsFlush() const;
  bool IsStraight() const;
  // Counts of the selected ranks, largest first.
  std::vector<int> CountRanks() const;
};

#endif
