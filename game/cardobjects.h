#ifndef MOPRA_GAME_CARDOBJECTS_H
#define MOPRA_GAME_CARDOBJECTS_H

#include <vector>

#include "foundation/grpvector.h"
#include "game/bonuscard.h"

class HAND;
class INPDEVICE;

namespace MOPRA
{
class ENTITY;
class MATERIAL;
class OBJECT;
class SCENE;
} // namespace MOPRA

// The card objects of the hand and bonus scenes, their sprite sheets, and
// the picks that find them.
class CARDOBJECTS
{
public:
  // Pick masks.
  static constexpr int MASK_CARD = 2;
  static constexpr int MASK_BONUS = 4;

  // The 13 x 4 card sheet "spr", every frame mirrored, in slot 1 of the
  // cached card models, whose frame no longer advances.
  static MOPRA::MATERIAL* MakeCardsMaterial();
  // The 4 x 4 sheet "powerup" of the bonus cards.
  static MOPRA::MATERIAL* MakePowerUpMaterial();
  // The three level-up cards, hidden, two units apart.
  static void MakeBonusCards(MOPRA::SCENE* scene, std::vector<BONUSCARD>& cards);
  // The five hand card objects, one unit apart, and their empty slots.
  static void MakeHandCards(MOPRA::SCENE* scene, HAND& hand);
  // A hand card object is visible exactly when its slot is held.
  static void ShowHeld(HAND& hand);
  // One frame of turning, 10 degrees towards the face of a selected card
  // and back for the others; hand cards show their slot's card.
  static void Turn(HAND& hand, std::vector<BONUSCARD>& cards);
  // The first object the scene's first camera sees under cursor 0, of the
  // mask; null when there is none.
  static MOPRA::OBJECT* PickUnderCursor(MOPRA::SCENE* scene, INPDEVICE* mouse, int mask);
  // The first object straight below the point, of the mask, or null.
  static MOPRA::OBJECT* PickBelow(MOPRA::SCENE* scene, const GRPVECTOR& point, int mask);
};

#endif
