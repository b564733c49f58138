#ifndef MOPRA_GAME_HUD_H
#define MOPRA_GAME_HUD_H

class GRPWIDGETPAGE;
class HAND;
class PLAYER;

// The head-up display: the widgets "life", "ammo", "hand", "time", "points",
// "exp" and "level" of the current page, rewritten every playing frame.
class HUD
{
public:
  // Width of a full life or ammunition bar, in pixels.
  static constexpr float BAR_PIXELS = 300.0f;

  // Writes every widget the page has; the hand must be evaluated. A bar of
  // nothing left is empty.
  static void Write(GRPWIDGETPAGE* page, const PLAYER& player, const HAND& hand, int secondsLeft);
};

#endif
