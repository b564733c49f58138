/*
 * Scores the selected cards as a poker hand. Evaluate counts equal ranks, tests for flush and
 * straight, and takes the first row that fits; Play scores this way and then frees the slots it
 * used, which Take can fill again. A card counts only while its slot is both occupied and
 * selected.
 */
#include "game/hand.h"

#include <algorithm> // sort

namespace
{
struct POKERROW
{
  const char* name;
  int score;
};

const POKERROW STRAIGHT_FLUSH = {"Escalera de color", 500};
const POKERROW FOUR = {"poker", 300};
const POKERROW FULL_HOUSE = {"Full", 160};
const POKERROW FLUSH = {"Color", 150};
const POKERROW STRAIGHT = {"Escalera", 100};
const POKERROW THREE = {"Trio", 70};
const POKERROW TWO_PAIRS = {"Dobles Parejas", 50};
const POKERROW PAIR = {"Pareja", 10};
const POKERROW HIGH_CARD = {"Carta alta", 2};
const POKERROW NOTHING = {"", 0};
} // namespace

bool HAND::TakesPart(size_t slot) const
{
  return slots[slot].flag && slots[slot].selected;
}

std::vector<int> HAND::CountRanks() const
{
  int perRank[14] = {0};
  // The range test keeps the index inside perRank; a card of another rank is not counted.
  for (size_t i = 0; i < slots.size(); i++)
    if (TakesPart(i) && slots[i].rank >= 0 && slots[i].rank <= 13)
      perRank[slots[i].rank]++;
  std::vector<int> counts;
  for (int n : perRank)
    if (n > 0)
      counts.push_back(n);
  // Ranks 7 7 7 4 4 give {3, 2}, so Evaluate needs only the first two counts.
  std::sort(counts.begin(), counts.end(), [](int a, int b) { return a > b; });
  return counts;
}

bool HAND::IsFlush() const
{
  if (slots.size() < (size_t)SLOTS)
    return false;
  // All five slots must take part: four selected cards of one suit are no flush.
  for (size_t i = 0; i < (size_t)SLOTS; i++)
    if (!TakesPart(i) || slots[i].suit != slots[0].suit)
      return false;
  return true;
}

// Ranks 1 to 13 without wrap-around: 10-11-12-13-1 is no straight.
bool HAND::IsStraight() const
{
  std::vector<int> ranks;
  for (size_t i = 0; i < slots.size(); i++)
    if (TakesPart(i))
      ranks.push_back(slots[i].rank);
  if (ranks.size() < (size_t)SLOTS)
    return false;
  std::sort(ranks.begin(), ranks.end());
  // A repeated rank fails too: in 3 4 4 5 6 the second 4 is not 4 + 1.
  for (size_t i = 1; i < ranks.size(); i++)
    if (ranks[i] != ranks[i - 1] + 1)
      return false;
  return true;
}

void HAND::Evaluate()
{
  std::vector<int> counts = CountRanks();
  int c1 = counts.empty() ? 0 : counts[0];
  int c2 = counts.size() < 2 ? 0 : counts[1];
  bool flush = IsFlush();
  bool straight = IsStraight();
  POKERROW row = NOTHING;
  // The order of the tests matters: with three of a kind tested before the full house, 7 7 7 4 4
  // would score 70 instead of 160.
  if (flush && straight)
    row = STRAIGHT_FLUSH;
  else if (c1 == 4)
    row = FOUR;
  else if (c1 == 3 && c2 == 2)
    row = FULL_HOUSE;
  else if (flush)
    row = FLUSH;
  else if (straight)
    row = STRAIGHT;
  else if (c1 == 3)
    row = THREE;
  else if (c1 == 2 && c2 == 2)
    row = TWO_PAIRS;
  else if (c1 == 2)
    row = PAIR;
  else if (!counts.empty())
    row = HIGH_CARD;
  name = row.name;
  score = row.score;
}

bool HAND::Take(int suit, int rank)
{
  for (CARD& slot : slots)
  {
    // An occupied slot that is not selected is reused, and its card is overwritten.
    if (slot.flag && slot.selected)
      continue;
    slot.flag = 1;
    slot.selected = true;
    slot.suit = suit;
    slot.rank = rank;
    return true;
  }
  return false;
}

int HAND::Play()
{
  Evaluate();
  if (score <= 0)
    return 0;
  for (CARD& slot : slots)
  {
    if (slot.flag && slot.selected)
    {
      // Name and score keep the played hand until the next Evaluate.
      slot.flag = 0;
      slot.selected = false;
    }
  }
  return score;
}
