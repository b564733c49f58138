/*
 * Copies the player's and the hand's values into the widgets of one page, looked up by name at
 * each call. A widget the page lacks is skipped.
 */
#include "game/hud.h"

#include <algorithm> // std::max
#include <string>

#include "game/hand.h"
#include "game/player.h"
#include "game/roundclock.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"

namespace
{
void SetText(GRPWIDGETPAGE* page, const char* name, const std::string& text)
{
  GRPWIDGET* widget = page->FindWidget(GRPSTRING(name));
  if (widget)
    widget->SetText(text.c_str());
}

// Nothing left (or less) is an empty bar.
void SetBar(GRPWIDGETPAGE* page, const char* name, float value, float full)
{
  GRPWIDGET* widget = page->FindWidget(GRPSTRING(name));
  // Life 50 of 200 gives 50 / 200 * 300 = 75 pixels. A full value of zero or less leaves the width
  // alone, which avoids dividing by zero.
  if (widget && full > 0.0f)
    widget->SetWidth(std::max(value, 0.0f) / full * HUD::BAR_PIXELS);
}

std::string Positive(int value)
{
  // Zero and below become empty text, not "0".
  return value > 0 ? std::to_string(value) : std::string();
}
} // namespace

void HUD::Write(GRPWIDGETPAGE* page, const PLAYER& player, const HAND& hand, int secondsLeft)
{
  if (!page)
    return;
  SetText(page, "time", ROUNDCLOCK::GetText(secondsLeft));
  SetBar(page, "life", player.life, player.maxLife);
  SetBar(page, "ammo", player.ammo, player.maxAmmo);
  SetText(page, "level", std::to_string(player.level));
  SetText(page, "hand", hand.name);
  SetText(page, "exp", Positive(player.exp));
  SetText(page, "points", Positive(hand.score));
}
