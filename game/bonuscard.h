#ifndef MOPRA_GAME_BONUSCARD_H
#define MOPRA_GAME_BONUSCARD_H

namespace MOPRA
{
class OBJECT;
}

// One of the three level-up cards of the bonus scene.
struct BONUSCARD
{
  MOPRA::OBJECT* object = nullptr;
  int index = 0;
  int kind = 0;
  bool selected = false;
  bool shown = false;

  // The reward kind of the card at that index for a draw r (0 to 3).
  static int RollKind(int index, int r);
};

#endif
