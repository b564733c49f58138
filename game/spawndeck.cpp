/*
 * Deals cards from the front of a shuffled deck and refills it when it runs out. Deal calls Build
 * on an empty deck, then Draw. Build goes through the 52 suit and rank pairs, and before each one
 * enters the deck, Retire withdraws its old copies from the dropped cards.
 */
#include "game/spawndeck.h"

#include "entity/mopraobject.h"
#include "game/gamerandom.h"

void SPAWNDECK::Build(std::vector<DROPPEDCARD>& dropped, GAMECLOCK::TIME now, GAMERANDOM& random)
{
  for (int suit = 0; suit < 4; suit++)
  {
    for (int rank = 1; rank <= 13; rank++)
    {
      Retire(dropped, suit, rank, now);
      CARD card;
      card.rank = rank;
      card.suit = suit;
      // The end of the deck is a valid place too: with 3 cards inside, the index runs from 0 to 3.
      // Build doesn't clear the deck first, so on one that still holds cards it adds 52 more.
      size_t at = (size_t)random.Next() % (cards.size() + 1);
      cards.insert(cards.begin() + at, card);
    }
  }
}

CARD SPAWNDECK::Draw()
{
  if (cards.empty())
    return CARD();
  CARD first = cards.front();
  cards.erase(cards.begin());
  return first;
}

CARD SPAWNDECK::Deal(std::vector<DROPPEDCARD>& dropped, GAMECLOCK::TIME now, GAMERANDOM& random)
{
  if (cards.empty())
    Build(dropped, now, random);
  return Draw();
}

void SPAWNDECK::Retire(std::vector<DROPPEDCARD>& dropped, int suit, int rank, GAMECLOCK::TIME now)
{
  // Goes through the whole list, as several dropped copies of one card may be old enough.
  for (DROPPEDCARD& d : dropped)
  {
    if (!d.card.flag || d.card.suit != suit || d.card.rank != rank)
      continue;
    if (GAMECLOCK::Seconds(d.dropTime, now) < RETIRE_SECONDS)
      continue;
    // A card she can no longer take is not shown either.
    d.card.flag = 0;
    if (d.object)
      d.object->SetVisible(false);
  }
}
