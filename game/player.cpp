#include "game/player.h"

#include "entity/mopracamera.h"
#include "entity/mopranode.h"
#include "foundation/grpray.h"
#include "game/gameinput.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/reward.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"

PLAYER& PLAYER::Get()
{
  static PLAYER player;
  return player;
}

GRPVECTOR PLAYER::GetGroundPoint(MOPRA::CAMERA* camera, float x, float y, const GRPVECTOR& plane)
{
  GRPVECTOR point(0.0f, 0.0f, 0.0f);
  if (!camera)
    return point;
  GRPRAY ray;
  camera->GetRay(ray, x, y);
  ray.IntersectPlane(plane.x, plane.y, plane.z, plane.w, point.x, point.y, point.z);
  return point;
}

void PLAYER::UpdateTargets(MOPRA::CAMERA* camera, INPDEVICE* mouse, const GRPVECTOR& plane)
{
  INPCURSOR* cursor = mouse ? mouse->GetCursor(0) : nullptr;
  GRPVECTOR ground(0.0f, 0.0f, 0.0f);
  if (cursor)
    ground = GetGroundPoint(camera, cursor->GetX(), cursor->GetY(), plane);
  if (GAMEINPUT::GetState(mouse, INPBUTTON::MOUSE_RIGHT_BUTTON) == INPBUTTON_STATE_HELD)
    SetMoveTarget(ground);
  else if (node)
    SetMoveTarget(node->GetWorldPosition());
  if (GAMEINPUT::GetState(mouse, INPBUTTON::MOUSE_LEFT_BUTTON) == INPBUTTON_STATE_HELD)
    SetFireTarget(ground);
  else
    firing = false;
}

void PLAYER::SetMoveTarget(const GRPVECTOR& point)
{
  moveTarget = point;
}

void PLAYER::SetFireTarget(const GRPVECTOR& point)
{
  fireTarget = point;
  firing = ammo >= 1.0f;
}

void PLAYER::ApplyReward(int kind)
{
  switch (kind)
  {
  case REWARD_BANE_DIAMOND: suitMultiplier[1] += 0.5f; break;
  case REWARD_DAMAGE_UP:
    damage += 100.0f;
    damageUps += 1;
    break;
  case REWARD_SPEED_UP: speed += 300.0f; break;
  case REWARD_LIFE_UP:
    maxLife += 100.0f;
    life += 100.0f;
    break;
  case REWARD_BANE_CLUB: suitMultiplier[3] += 0.5f; break;
  case REWARD_LIFE_REGEN: lifeRegen += 1.0f; break;
  case REWARD_AMMO_UP: ammo += 100.0f; break;
  case REWARD_SHOT_SPEED: shotSpeed += 100.0f; break;
  case REWARD_BANE_HEART: suitMultiplier[0] += 0.5f; break;
  case REWARD_CARD_POOL: cardPool += 0.5f; break;
  case REWARD_BANE_SPADE: suitMultiplier[2] += 0.5f; break;
  default: break;
  }
}

void PLAYER::PlayHand()
{
  NIVRAGAME* game = NIVRAGAME::Get();
  if (!game || GAMEWORLD::Get().bonusMode)
    return;
  int score = game->GetHand()->Play();
  if (score > 0 && AddExperience(score))
    game->LevelUp(true);
}

bool PLAYER::AddExperience(int score)
{
  exp += (int)((float)score * cardPool);
  if (exp <= expNeeded)
    return false;
  expNeeded += level * 50;
  level += 1;
  return true;
}

void PLAYER::Regenerate(float frameMs)
{
  life += lifeRegen * frameMs / 1000.0f;
  if (life > maxLife)
    life = maxLife;
}

PLAYERFIRING PLAYER::StepFiring()
{
  PLAYERFIRING out;
  if (!firing)
  {
    out.emissionRate = 0.0f;
    if (maxAmmo > ammo)
      ammo += 0.25f;
  }
  else if (ammo > 1.0f)
  {
    if (!shotSoundPlaying)
    {
      shotSoundPlaying = true;
      out.startSound = true;
    }
    ammo -= 1.0f;
    if (ammo <= 0.0f)
    {
      ammo = 0.0f;
      firing = false;
    }
    else
      out.emissionRate = 10.0f;
  }
  else
    firing = false;
  if (!firing && shotSoundPlaying)
  {
    shotSoundPlaying = false;
    out.stopSound = true;
  }
  out.emitterEnabled = firing;
  return out;
}

bool PLAYER::GetBulletLook(int level, float& size, float colour[3])
{
  static const float looks[6][4] = {{1.0f, 1.0f, 1.0f, 1.0f},   {1.2f, 1.0f, 0.33f, 0.33f},
                                    {1.5f, 1.0f, 1.0f, 0.33f},  {2.0f, 0.33f, 1.0f, 0.33f},
                                    {2.5f, 0.33f, 1.0f, 1.0f},  {3.0f, 1.0f, 0.0f, 0.0f}};
  if (level < 1 || level > 6)
    return false;
  const float* look = looks[level - 1];
  size = look[0];
  colour[0] = look[1];
  colour[1] = look[2];
  colour[2] = look[3];
  return true;
}
