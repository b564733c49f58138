#ifndef MOPRA_GAME_ENEMY_H
#define MOPRA_GAME_ENEMY_H

#include "game/card.h"

class ENEMYBODY;
class GRPVECTOR;
class GAMERANDOM;

namespace MOPRA
{
class OBJECT;
class SCENE;
} // namespace MOPRA

enum ENEMY_STATE
{
  ENEMY_STATE_NEW = 0,
  ENEMY_STATE_APPROACH = 2,
  ENEMY_STATE_CLOSE = 3,
  ENEMY_STATE_ATTACK = 4,
  ENEMY_STATE_DYING = 5,
  ENEMY_STATE_DEAD = 6,
  ENEMY_STATE_GONE = 7
};

// A card soldier: walks to the heroine, swings its axe when close, dies from
// one bullet and leaves its card.
class ENEMY
{
public:
  // Animation ids of the soldier model.
  static constexpr int ANIMATION_WALK = 2;
  static constexpr int ANIMATION_ATTACK = 3;
  static constexpr int ANIMATION_DEATH = 4;
  // Reach of the axe (strictly closer), life a swing takes.
  static constexpr float REACH = 2.5f;
  static constexpr float SWING_DAMAGE = 10.0f;

  int id = 0;
  MOPRA::OBJECT* object = nullptr;
  CARD card;
  float life = 0.0f;
  float speed = 2.0f;
  float attack = 10.0f;
  bool swingArmed = false;
  // The attack's progress at the swing's last frame; 1 before its first.
  float swingProgress = 1.0f;
  int state = ENEMY_STATE_NEW;

  // Life, speed and attack of a soldier of that strength.
  void SetStrength(int strength);
  // The soldier's model in the scene: the next card of the spawn deck on its
  // body, the suit's head, an axe in the right hand, 20 to 29 units from the
  // heroine and turned to her.
  void Build(MOPRA::SCENE* scene, int strength);
  // One frame of the state table over the soldier's model.
  void Update(float frameMs);
  // Leaves the soldier's card on the ground where it fell.
  void DropCard();
  // One frame of the state table.
  void Step(ENEMYBODY& body, float frameMs, GAMERANDOM& random);
  // A bullet hit with that damage: the soldier dies whatever life remains.
  // False for a soldier already hit (dying, dead or gone).
  bool TakeHit(float damage);

private:
  void Approach(ENEMYBODY& body, const GRPVECTOR& toHeroine, float dist, float frameMs, GAMERANDOM& random);
  void Swing(ENEMYBODY& body, float dist);
  void Disarm();
  // Whether this frame's progress p reaches the blow's window.
  bool InStrikeWindow(float p) const;
};

#endif
