/*
 * Checks how a hand of card slots is scored, filled and emptied. Two tables run Evaluate on hands
 * that HandOf writes slot by slot, and compare the name and score it leaves in the hand. The later
 * tests go through Take, which puts a card into a slot, and Play, which returns the score and
 * empties the slots that earned it. In all of them the selected flag decides whether a card
 * counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hand.h"

namespace
{
struct HELD
{
  int suit;
  int rank;
  bool selected;
};

// Writes the slots directly instead of calling Take, so a row can hold unselected cards and the
// same card twice. The slots past the given cards stay as resize made them. The index is not
// checked, so a row may have at most HAND::SLOTS cards.
HAND HandOf(const std::vector<HELD>& cards)
{
  HAND hand;
  hand.slots.resize(HAND::SLOTS);
  for (size_t i = 0; i < cards.size(); i++)
  {
    hand.slots[i].flag = 1;
    hand.slots[i].suit = cards[i].suit;
    hand.slots[i].rank = cards[i].rank;
    hand.slots[i].selected = cards[i].selected;
  }
  return hand;
}

HELD S(int suit, int rank)
{
  return {suit, rank, true};
}
} // namespace

TEST(PokerHand, EveryRowOfTheTable)
{
  struct ROW
  {
    std::vector<HELD> cards;
    const char* name;
    int score;
  };
  // The second straight is stored as 13, 9, 10, 11, 12, so a straight must be found whatever the
  // order of the slots. Four of a rank score 300 with or without a fifth card, and a single card
  // already counts as "Carta alta".
  const ROW rows[] = {
      {{S(0, 3), S(0, 4), S(0, 5), S(0, 6), S(0, 7)}, "Escalera de color", 500},
      {{S(0, 9), S(1, 9), S(2, 9), S(3, 9), S(0, 2)}, "poker", 300},
      {{S(0, 9), S(1, 9), S(2, 9), S(3, 9)}, "poker", 300},
      {{S(0, 7), S(1, 7), S(2, 7), S(0, 13), S(1, 13)}, "Full", 160},
      {{S(2, 1), S(2, 4), S(2, 8), S(2, 11), S(2, 13)}, "Color", 150},
      {{S(0, 1), S(1, 2), S(2, 3), S(3, 4), S(0, 5)}, "Escalera", 100},
      {{S(0, 13), S(1, 9), S(2, 10), S(3, 11), S(0, 12)}, "Escalera", 100},
      {{S(0, 4), S(1, 4), S(2, 4), S(0, 1), S(1, 12)}, "Trio", 70},
      {{S(0, 4), S(1, 4), S(2, 12), S(0, 12), S(1, 1)}, "Dobles Parejas", 50},
      {{S(0, 4), S(1, 4), S(2, 12), S(0, 11), S(1, 1)}, "Pareja", 10},
      {{S(0, 4), S(1, 6), S(2, 12), S(0, 11), S(1, 1)}, "Carta alta", 2},
      {{S(3, 2)}, "Carta alta", 2},
      {{}, "", 0},
  };
  for (const ROW& row : rows)
  {
    HAND hand = HandOf(row.cards);
    hand.Evaluate();
    EXPECT_EQ(hand.name, row.name) << row.name;
    EXPECT_EQ(hand.score, row.score) << row.name;
  }
}

TEST(PokerHand, EdgeCases)
{
  struct ROW
  {
    const char* what;
    std::vector<HELD> cards;
    const char* name;
    int score;
  };
  // Five of one rank match none of the pair, three or four rows and fall to "Carta alta", unless
  // one suit makes them "Color". Rank 1 counts only as low: 1 to 5 is a straight in the table
  // above, 10 to 13 with 1 is not.
  const ROW rows[] = {
      {"three of a rank alone", {S(0, 7), S(1, 7), S(2, 7)}, "Trio", 70},
      {"two of a rank alone", {S(0, 7), S(1, 7)}, "Pareja", 10},
      {"five of one rank", {S(0, 7), S(1, 7), S(2, 7), S(3, 7), S(0, 7)}, "Carta alta", 2},
      {"five of one rank and suit", {S(1, 7), S(1, 7), S(1, 7), S(1, 7), S(1, 7)}, "Color", 150},
      {"a pair inside a flush", {S(3, 2), S(3, 2), S(3, 8), S(3, 10), S(3, 12)}, "Color", 150},
      {"no wrap-around", {S(0, 10), S(1, 11), S(2, 12), S(3, 13), S(0, 1)}, "Carta alta", 2},
      {"four in a row", {S(0, 2), S(1, 3), S(2, 4), S(3, 5)}, "Carta alta", 2},
      {"unselected cards take no part",
       {S(0, 4), {1, 4, false}, {2, 4, false}, S(0, 9), {1, 9, false}},
       "Carta alta",
       2},
      {"flush needs all five selected",
       {S(0, 2), S(0, 5), S(0, 8), S(0, 10), {0, 12, false}},
       "Carta alta",
       2},
      {"nothing selected", {{0, 4, false}, {1, 4, false}}, "", 0},
  };
  for (const ROW& row : rows)
  {
    HAND hand = HandOf(row.cards);
    hand.Evaluate();
    EXPECT_EQ(hand.name, row.name) << row.what;
    EXPECT_EQ(hand.score, row.score) << row.what;
  }
}

TEST(Hand, SixthCardWaitsUntilASlotIsDeselected)
{
  HAND hand = HandOf({});
  for (int rank = 1; rank <= 5; rank++)
    EXPECT_TRUE(hand.Take(0, rank));
  // All five slots hold selected cards now, so Take refuses and returns false.
  EXPECT_FALSE(hand.Take(1, 9));
  hand.slots[2].selected = false;
  // Deselecting is enough to free a slot: the new card overwrites the one that was there and comes
  // in selected.
  EXPECT_TRUE(hand.Take(1, 9));
  EXPECT_EQ(hand.slots[2].rank, 9);
  EXPECT_EQ(hand.slots[2].suit, 1);
  EXPECT_TRUE(hand.slots[2].selected);
}

TEST(Hand, PlayEmptiesTheScoredSlotsOnly)
{
  HAND hand = HandOf({S(0, 7), S(1, 7), {2, 1, false}});
  // No Evaluate call is needed before Play; the pair's 10 comes back from Play itself.
  EXPECT_EQ(hand.Play(), 10);
  EXPECT_EQ(hand.slots[0].flag, 0);
  EXPECT_EQ(hand.slots[1].flag, 0);
  EXPECT_EQ(hand.slots[2].flag, 1);

  HAND none = HandOf({{0, 7, false}});
  // With nothing selected Play returns 0 and the unselected card keeps its slot.
  EXPECT_EQ(none.Play(), 0);
  EXPECT_EQ(none.slots[0].flag, 1);
}
