/*
 * Runs the heroine for each playing frame and keeps the numbers the rounds change: ammunition,
 * life, experience and rewards. Update is the entry point; it checks for death first, then turns,
 * fires, plays the hand, reads the mouse, walks and animates. The steps talk through shared
 * fields: UpdateTargets sets moveTarget, fireTarget and firing, Walk sets moving, and Animate
 * reads the results. Because the mouse is read after turning and firing, a new target or trigger
 * pull reaches those two steps one frame later.
 */
#include "game/player.h"

#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "foundation/grpray.h"
#include "game/gameinput.h"
#include "game/gamemodel.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/playercards.h"
#include "game/reward.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"

// Built on the first call and kept until the process ends, so its values carry over from round to
// round unless something resets them.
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
  // With the button not held her own position becomes the target, so Walk measures almost no
  // distance and stops her.
  if (GAMEINPUT::GetState(mouse, INPBUTTON::MOUSE_RIGHT_BUTTON) == INPBUTTON_STATE_HELD)
    SetMoveTarget(ground);
  else if (node)
    SetMoveTarget(node->GetWorldPosition());
  int left = GAMEINPUT::GetState(mouse, INPBUTTON::MOUSE_LEFT_BUTTON);
  // One frame with the button up ends the hold-over set at the round's start; until then the held
  // button cannot reach SetFireTarget.
  if (left == INPBUTTON_STATE_UP || left == INPBUTTON_STATE_RELEASED)
    fireHeldOver = false;
  if (left == INPBUTTON_STATE_HELD && !fireHeldOver)
    SetFireTarget(ground);
  else
    firing = false;
}

//--- one playing frame

GRPVECTOR PLAYER::GetPosition() const
{
  if (model)
    return model->GetRootNode()->GetWorldPosition();
  return node ? node->GetWorldPosition() : GRPVECTOR(0.0f, 0.0f, 0.0f);
}

void PLAYER::Update(INPDEVICE* mouse, INPDEVICE* keyboard)
{
  NIVRAGAME* game = NIVRAGAME::Get();
  MOPRA::PARTICLE::GENERATOR* emitter = game ? game->GetEmitter() : nullptr;
  if (UpdateDeath(emitter))
    return;
  if (node)
    node->TurnTowards(moving ? moveTarget : fireTarget, 1.0f, false);
  Fire(emitter);
  float size = 0.0f;
  float colour[3];
  // size and colour are filled in only when GetBulletLook returns true; colour has no initial
  // value and must not be read otherwise.
  if (emitter && GetBulletLook(level, size, colour))
  {
    emitter->SetSize(size);
    emitter->SetColor(colour[0], colour[1], colour[2]);
  }
  if (GAMEINPUT::GetState(keyboard, INPBUTTON::SPACE) == INPBUTTON_STATE_PRESSED)
    PlayHand();
  RouteInput(mouse, keyboard);
  Walk(game ? (float)game->GetLastFrameTime() : 0.0f);
  Animate();
  if (cards)
    cards->PickUpCards();
}

bool PLAYER::UpdateDeath(MOPRA::PARTICLE::GENERATOR* emitter)
{
  // Life of exactly 0 still counts as alive. Once set, dead stays set here even if life rises
  // again.
  if (life < 0.0f)
    dead = true;
  if (!dead)
    return false;
  // A dead heroine neither shoots nor keeps the shot sound going.
  if (shotSoundPlaying)
    GAMEMODEL::StopSound(shotSound);
  shotSoundPlaying = false;
  firing = false;
  if (emitter)
    emitter->SetEnabled(false);
  // A death her model cannot show ends the round at once.
  MOPRA::ANIMATION::SET* set = model ? model->GetPlayer()->GetAnimations() : nullptr;
  bool shown = set && set->GetAnimation(ANIMATION_DEATH);
  if (shown)
    model->GetPlayer()->Play(ANIMATION_DEATH);
  NIVRAGAME* game = NIVRAGAME::Get();
  // shown is true only with a model, so the animation state is never asked of a null one.
  if (game && (!shown || GAMEMODEL::GetAnimationState(model, ANIMATION_DEATH) == MOPRA::ANIMATION::PLAYER::FINISHED))
    game->GameOver();
  return true;
}

void PLAYER::Fire(MOPRA::PARTICLE::GENERATOR* emitter)
{
  // StepFiring runs before the emitter check, so ammunition and the shot sound go on without an
  // emitter.
  PLAYERFIRING step = StepFiring();
  if (step.startSound)
    GAMEMODEL::PlaySound(shotSound);
  if (step.stopSound)
    GAMEMODEL::StopSound(shotSound);
  if (!emitter)
    return;
  if (step.emissionRate >= 0.0f)
    emitter->SetEmissionRate(step.emissionRate);
  emitter->SetEnabled(step.emitterEnabled);
}

// In bonus mode a held bonus card keeps her targets; a click on a hand card
// does too.
void PLAYER::RouteInput(INPDEVICE* mouse, INPDEVICE*)
{
  // Both early returns skip UpdateTargets, so firing and the targets keep their values from the
  // frame before.
  if (cards && GAMEWORLD::Get().bonusMode && cards->HandleBonusPick())
    return;
  if (cards && cards->ClickHandCard())
    return;
  NIVRAGAME* game = NIVRAGAME::Get();
  MOPRA::SCENE* arena = game ? game->GetScene(0) : nullptr;
  MOPRA::CAMERA* camera = arena && arena->GetCameras()->size ? arena->GetCameras()->data[0] : nullptr;
  // By reference: a copied GRPVECTOR has w = 1, which would move the plane.
  static const GRPVECTOR floor(0.0f, -1.0f, 0.0f, 0.0f);
  UpdateTargets(camera, mouse, game ? game->GetGroundPlane() : floor);
}

// Along her facing at speed / 100 units a second, until within 1 unit.
void PLAYER::Walk(float frameMs)
{
  GRPVECTOR to = moveTarget - GetPosition();
  // Clears w so that it cannot add to the length tested against 1 unit.
  to.w = 0.0f;
  moving = to.GetLength() > 1.0f;
  if (!moving || !node)
    return;
  node->UpdateLocalMatrix();
  GRPVECTOR forward = node->GetRotationMatrix().TransformDirection(GRPVECTOR(0.0f, 0.0f, 1.0f));
  // At speed 500 a frame of 20 ms moves her 500 / 100 * 20 / 1000 = 0.1 units.
  float step = speed / 100.0f * frameMs / 1000.0f;
  node->Move(forward.x * step, forward.y * step, forward.z * step);
}

void PLAYER::Animate()
{
  if (!model)
    return;
  MOPRA::ANIMATION::PLAYER* animations = model->GetPlayer();
  MOPRA::ANIMATION::PLAYER* spin = gun ? gun->GetPlayer() : nullptr;
  if (moving)
    animations->Play(ANIMATION_RUN);
  if (firing && !moving)
  {
    // The firing pose: the run held at 0.2.
    animations->SetState(ANIMATION_RUN, MOPRA::ANIMATION::PLAYER::PAUSED);
    animations->SetProgress(ANIMATION_RUN, 0.2f);
  }
  // The gun spins again whenever she fires.
  if (firing && spin && spin->GetState(0) != MOPRA::ANIMATION::PLAYER::PLAYING)
    spin->SetState(0, MOPRA::ANIMATION::PLAYER::PLAYING);
  if (!firing && spin)
    spin->StopAll();
  if (!moving && !firing)
    animations->Play(ANIMATION_IDLE);
}

void PLAYER::SetMoveTarget(const GRPVECTOR& point)
{
  moveTarget = point;
}

void PLAYER::SetFireTarget(const GRPVECTOR& point)
{
  fireTarget = point;
  // Under one round of ammunition she does not fire even with the button held, which lets
  // StepFiring refill it.
  firing = ammo >= 1.0f;
}

void PLAYER::ApplyReward(int kind)
{
  // Bonuses add up rather than multiply: two of the same suit take its factor from 1.0 to 2.0. The
  // suit slots are 0 heart, 1 diamond, 2 spade, 3 club. Unknown kinds change nothing.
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
  // Raises ammo but not maxAmmo; the surplus is kept, and refilling resumes only once ammo is
  // below maxAmmo.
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
  // A hand that scores nothing never reaches AddExperience, so it cannot trigger a level-up.
  if (score > 0 && AddExperience(score))
    game->LevelUp(true);
}

bool PLAYER::AddExperience(int score)
{
  // exp is a running total that is not reset on a level-up. With cardPool 2.0, a score of 60 gives
  // 120, which passes the first threshold of 100; exactly 100 would not.
  exp += (int)((float)score * cardPool);
  if (exp <= expNeeded)
    return false;
  // Uses the level before it is raised: the threshold goes from 100 to 150 at level 1, then to 250
  // at level 2.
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
    // Four idle frames win back the ammunition of one firing frame.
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
  // Catches every way firing can end, whether the button was let go or the ammunition ran out, so
  // the sound stops exactly once.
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
  // Each row holds the size, then the three colour parts. Level 3 reads row 2: size 1.5, colour
  // 1.0, 1.0, 0.33.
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
