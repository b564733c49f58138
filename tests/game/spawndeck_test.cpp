/*
 * Checks how the deck of 52 cards is built, dealt and built again, and how a build retires cards
 * dropped earlier. Build inserts each card at a drawn place, one draw a card, and clears the flag
 * of dropped cards that are too old. Deal builds again only when it finds the deck empty, so old
 * cards keep their flag until then. The tests supply the random numbers and the times, which makes
 * the results exact.
 */
#include <gtest/gtest.h>

#include <set>

#include "entity/mopraobject.h"
#include "game/spawndeck.h"
#include "tests/game/gamerig.h"

namespace
{
// Suit 2, rank 7 becomes 207. Ranks stay below 100, so different cards never share a number, and a
// set of 52 proves there are no duplicates.
std::set<int> FramesOf(const std::vector<CARD>& cards)
{
  std::set<int> frames;
  for (const CARD& c : cards)
    frames.insert(c.suit * 100 + c.rank);
  return frames;
}

// Flag 1 marks a card that can still be taken; a build sets it to 0 when it retires the card.
DROPPEDCARD Dropped(int suit, int rank, long long atMs)
{
  DROPPEDCARD d;
  d.card.flag = 1;
  d.card.suit = suit;
  d.card.rank = rank;
  d.dropTime = AtMs(atMs);
  return d;
}
} // namespace

TEST(SpawnDeck, BuildFromEmptyIsAPermutationOf52)
{
  SCRIPTEDRANDOM random({17, 3, 32767, 0, 911, 42, 5});
  std::vector<DROPPEDCARD> dropped;
  SPAWNDECK deck;
  deck.Build(dropped, AtMs(0), random);
  ASSERT_EQ(deck.GetCards().size(), 52u);
  EXPECT_EQ(FramesOf(deck.GetCards()).size(), 52u);
  for (const CARD& c : deck.GetCards())
  {
    EXPECT_EQ(c.flag, 0);
    EXPECT_GE(c.rank, 1);
    EXPECT_LE(c.rank, 13);
    EXPECT_GE(c.suit, 0);
    EXPECT_LE(c.suit, 3);
  }
  EXPECT_EQ(random.draws, 52u);
}

// Draw i lands at i % (size + 1): a draw equal to the size appends, 0
// puts the card first.
TEST(SpawnDeck, InsertionPlaceIsDrawModuloSizePlusOne)
{
  std::vector<DROPPEDCARD> dropped;
  COUNTINGRANDOM counting;
  SPAWNDECK inOrder;
  inOrder.Build(dropped, AtMs(0), counting);
  // Draw i meets a deck of i cards, and i % (i + 1) = i appends it. Card 14 is therefore suit 1,
  // rank 2.
  for (int i = 0; i < 52; i++)
  {
    EXPECT_EQ(inOrder.GetCards()[i].suit, i / 13);
    EXPECT_EQ(inOrder.GetCards()[i].rank, i % 13 + 1);
  }
  SCRIPTEDRANDOM zeros({0});
  SPAWNDECK reversed;
  reversed.Build(dropped, AtMs(0), zeros);
  EXPECT_EQ(reversed.GetCards().front().suit, 3);
  EXPECT_EQ(reversed.GetCards().front().rank, 13);
  EXPECT_EQ(reversed.GetCards().back().suit, 0);
  EXPECT_EQ(reversed.GetCards().back().rank, 1);
}

TEST(SpawnDeck, FiftyThirdSoldierDealsAgain)
{
  SCRIPTEDRANDOM random({5, 77, 1234});
  std::vector<DROPPEDCARD> dropped;
  SPAWNDECK deck;
  deck.Build(dropped, AtMs(0), random);
  std::set<int> dealt;
  for (int i = 0; i < 52; i++)
  {
    CARD c = deck.Deal(dropped, AtMs(0), random);
    dealt.insert(c.suit * 100 + c.rank);
  }
  EXPECT_EQ(dealt.size(), 52u);
  EXPECT_TRUE(deck.IsEmpty());
  // The 53rd deal must cost 52 draws for the new deck and leave 51 cards after handing one out.
  size_t drawsBefore = random.draws;
  CARD next = deck.Deal(dropped, AtMs(0), random);
  EXPECT_GE(next.rank, 1);
  EXPECT_EQ(random.draws - drawsBefore, 52u);
  EXPECT_EQ(deck.GetCards().size(), 51u);
}

// Draw, unlike Deal, does not build a new deck; rank 0 belongs to no real card.
TEST(SpawnDeck, DrawFromEmptyGivesAnEmptyCard)
{
  SPAWNDECK deck;
  CARD c = deck.Draw();
  EXPECT_EQ(c.flag, 0);
  EXPECT_EQ(c.rank, 0);
}

// Ages in whole seconds, truncated, at the moment of the build.
TEST(SpawnDeck, BuildRetiresDroppedCardsFifteenSecondsOld)
{
  struct ROW
  {
    long long droppedAtMs;
    int flagAfter;
  };
  const long long now = 100000;
  // 14999 ms truncates to 14 s and stays; 15000 ms is 15 s and goes.
  const ROW rows[] = {
      {now - 14000, 1}, {now - 14999, 1}, {now - 15000, 0}, {now - 60000, 0}, {now, 1},
  };
  for (const ROW& row : rows)
  {
    std::vector<DROPPEDCARD> dropped = {Dropped(2, 7, row.droppedAtMs)};
    // A card she can no longer take is not drawn.
    MOPRA::OBJECT object;
    // The object on the ground must be hidden together with the flag.
    dropped[0].object = &object;
    SCRIPTEDRANDOM random({0});
    SPAWNDECK deck;
    deck.Build(dropped, AtMs(now), random);
    EXPECT_EQ(dropped[0].card.flag, row.flagAfter) << "dropped at " << row.droppedAtMs;
    EXPECT_EQ(object.IsVisible(), row.flagAfter == 1) << "dropped at " << row.droppedAtMs;
  }
}

TEST(SpawnDeck, RetiringLeavesPickedUpCardsAndOtherCardsAlone)
{
  std::vector<DROPPEDCARD> dropped = {Dropped(0, 1, 0), Dropped(3, 13, 0), Dropped(1, 5, 0)};
  // This one stands for a card already picked up: its flag stays 0 and its rank survives the
  // build.
  dropped[2].card.flag = 0;
  SCRIPTEDRANDOM random({0});
  SPAWNDECK deck;
  deck.Build(dropped, AtMs(20000), random);
  EXPECT_EQ(dropped[0].card.flag, 0);
  EXPECT_EQ(dropped[1].card.flag, 0);
  EXPECT_EQ(dropped[2].card.flag, 0);
  EXPECT_EQ(dropped[2].card.rank, 5);
  // Not yet rebuilt: a card turning 15 s old keeps its flag.
  std::vector<DROPPEDCARD> fresh = {Dropped(0, 1, 0)};
  SPAWNDECK full;
  full.Build(fresh, AtMs(1000), random);
  for (int i = 0; i < 51; i++)
    full.Deal(fresh, AtMs(30000), random);
  EXPECT_EQ(fresh[0].card.flag, 1);
  // The first of these two deals takes the last card; the second finds the deck empty, builds at
  // 30 s and so retires the card.
  full.Deal(fresh, AtMs(30000), random);
  full.Deal(fresh, AtMs(30000), random);
  EXPECT_EQ(fresh[0].card.flag, 0);
}
