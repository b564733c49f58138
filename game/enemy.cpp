#include "game/enemy.h"

#include "game/enemybody.h"
#include "game/gamerandom.h"

void ENEMY::SetStrength(int strength)
{
  life = 100.0f * (float)strength;
  speed *= (float)strength;
  attack *= (float)strength;
}

void ENEMY::Step(ENEMYBODY& body, float frameMs, GAMERANDOM& random)
{
  GRPVECTOR toHeroine = body.GetToHeroine();
  float dist = toHeroine.GetLength();
  switch (state)
  {
  case ENEMY_STATE_NEW:
    swingArmed = false;
    state = ENEMY_STATE_APPROACH;
    break;
  case ENEMY_STATE_APPROACH:
    Approach(body, toHeroine, dist, frameMs, random);
    break;
  case ENEMY_STATE_CLOSE:
    swingArmed = false;
    state = dist < REACH ? ENEMY_STATE_ATTACK : ENEMY_STATE_APPROACH;
    break;
  case ENEMY_STATE_ATTACK:
    Swing(body, dist);
    break;
  case ENEMY_STATE_DYING:
    body.SetAnimationLoop(ANIMATION_DEATH, false);
    body.PlayAnimation(ANIMATION_DEATH);
    if (body.IsAnimationFinished(ANIMATION_DEATH))
      state = ENEMY_STATE_DEAD;
    break;
  case ENEMY_STATE_DEAD:
    body.Hide();
    body.DropCard();
    state = ENEMY_STATE_GONE;
    break;
  default:
    break;
  }
}

void ENEMY::Approach(ENEMYBODY& body, const GRPVECTOR& toHeroine, float dist, float frameMs,
                     GAMERANDOM& random)
{
  body.PlayAnimation(ANIMATION_WALK);
  if (dist < REACH)
  {
    state = ENEMY_STATE_CLOSE;
    return;
  }
  // The pace changes at random every frame: 0 to speed - 1 units a second.
  // The divisor is at least 2 for a built soldier; a smaller one walks nowhere.
  int top = (int)speed;
  int pace = top > 0 ? random.Next() % top : 0;
  GRPVECTOR direction = toHeroine;
  direction.Normalize();
  body.Walk(direction * ((float)pace * frameMs / 1000.0f));
}

void ENEMY::Swing(ENEMYBODY& body, float dist)
{
  body.PlayAnimation(ANIMATION_ATTACK);
  float p = body.GetAnimationProgress(ANIMATION_ATTACK);
  if (p < 0.2f)
    swingArmed = true;
  if (body.IsAnimationFinished(ANIMATION_ATTACK))
    state = ENEMY_STATE_NEW;
  if (!swingArmed || !(dist < REACH) || !(p > 0.4f && p < 0.6f))
    return;
  float elevation = body.GetElevationToHeroine();
  if (elevation > -30.0f && elevation < 30.0f)
  {
    body.HurtHeroine(SWING_DAMAGE);
    swingArmed = false;
  }
}

bool ENEMY::TakeHit(float damage)
{
  if (state >= ENEMY_STATE_DYING)
    return false;
  life -= damage;
  state = ENEMY_STATE_DYING;
  return true;
}
