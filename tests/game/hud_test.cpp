// The head-up display written into a page made from text.
#include <gtest/gtest.h>

#include "game/hand.h"
#include "game/hud.h"
#include "game/player.h"
#include "tests/ui/uitestpage.h"

namespace
{
// Each widget starts with a dot, so an empty text found later was written by the display and was
// not there from the start.
const char* const HUD_PAGE = "<html><body>"
                             "<div id=\"life\">.</div><div id=\"ammo\">.</div><div id=\"hand\">.</div>"
                             "<div id=\"time\">.</div><div id=\"points\">.</div><div id=\"exp\">.</div>"
                             "<div id=\"level\">.</div></body></html>";

class HUDPAGE : public UITESTPAGE
{
protected:
  // A missing widget gives "(none)", which a test can tell from a widget whose text is empty.
  std::string Text(const char* name)
  {
    GRPWIDGET* widget = Find(name);
    return widget ? widget->GetText()->ConvertToStdString() : "(none)";
  }
  // Works only for a widget that is on the page, as the result of Find is used unchecked.
  float Width(const char* name) { return Find(name)->GetBox()->width; }
};

// Suits go round 0 to 3, so five cards never share one suit and cannot score as a flush by
// accident. Evaluate runs here so that the hand is passed on with its name and score set.
HAND Selected(std::vector<int> ranks)
{
  HAND hand;
  hand.slots.resize(HAND::SLOTS);
  for (size_t i = 0; i < ranks.size(); i++)
  {
    hand.slots[i].flag = 1;
    hand.slots[i].selected = true;
    hand.slots[i].suit = (int)i % 4;
    hand.slots[i].rank = ranks[i];
  }
  hand.Evaluate();
  return hand;
}
} // namespace

TEST_F(HUDPAGE, WritesEveryWidget)
{
  ASSERT_EQ(LoadText(HUD_PAGE), 0);
  PLAYER player;
  player.life = 50.0f;
  player.ammo = 25.0f;
  player.exp = 120;
  player.level = 2;
  HUD::Write(page.get(), player, Selected({7, 7}), 65);
  // 65 seconds are one minute and five, with the seconds padded to two digits.
  EXPECT_EQ(Text("time"), "1:05");
  EXPECT_EQ(Text("level"), "2");
  EXPECT_EQ(Text("hand"), "Pareja");
  EXPECT_EQ(Text("points"), "10");
  EXPECT_EQ(Text("exp"), "120");
  // The bars are three units wide for each point: 50 of life gives 150, 25 of ammunition gives 75.
  EXPECT_FLOAT_EQ(Width("life"), 150.0f);
  EXPECT_FLOAT_EQ(Width("ammo"), 75.0f);
}

TEST_F(HUDPAGE, EmptySelectionAndNoExperienceShowNothing)
{
  ASSERT_EQ(LoadText(HUD_PAGE), 0);
  PLAYER player;
  // Writes a pair first, so that the second call has to clear the old name and points.
  HUD::Write(page.get(), player, Selected({7, 7}), 140);
  player.life = 40.0f;
  HUD::Write(page.get(), player, Selected({}), 9);
  EXPECT_EQ(Text("hand"), "");
  EXPECT_EQ(Text("points"), "");
  EXPECT_EQ(Text("exp"), "");
  EXPECT_EQ(Text("time"), "0:09");
  EXPECT_FLOAT_EQ(Width("life"), 120.0f);
  // No life and no ammunition left: both bars are empty.
  player.life = 0.0f;
  // A value below zero must give a width of 0, not -3.
  player.ammo = -1.0f;
  HUD::Write(page.get(), player, Selected({}), 0);
  EXPECT_FLOAT_EQ(Width("life"), 0.0f);
  EXPECT_FLOAT_EQ(Width("ammo"), 0.0f);
  EXPECT_EQ(Text("time"), "0:00");
}

TEST_F(HUDPAGE, MissingWidgetsAreSkipped)
{
  ASSERT_EQ(LoadText("<html><body><div id=\"time\">.</div></body></html>"), 0);
  PLAYER player;
  HUD::Write(page.get(), player, Selected({1, 2}), 140);
  EXPECT_EQ(Text("time"), "2:20");
  EXPECT_EQ(Find("life"), nullptr);
  // A null page is accepted too; the test passes if this call returns.
  HUD::Write(nullptr, player, Selected({}), 140);
}
