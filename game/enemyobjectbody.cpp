/*
 * Carries out the steps of a soldier's state table on its model and on the heroine's record.
 * ENEMY::Update makes one of these for the frame, after testing that the soldier has an object,
 * and ENEMY::Step calls it through ENEMYBODY; nothing is kept here between frames. The methods use
 * the object without a null test.
 */
#include "game/enemyobjectbody.h"

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationset.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/enemy.h"
#include "game/gamemodel.h"
#include "game/player.h"

ENEMYOBJECTBODY::ENEMYOBJECTBODY(ENEMY& enemy, PLAYER& heroine) : enemy(enemy), heroine(heroine), object(enemy.object)
{
}

GRPVECTOR ENEMYOBJECTBODY::GetToHeroine()
{
  GRPVECTOR to = heroine.GetPosition() - object->GetRootNode()->GetWorldPosition();
  // A difference of two positions is a direction, so w is cleared before the caller measures and
  // normalizes it.
  to.w = 0.0f;
  return to;
}

void ENEMYOBJECTBODY::PlayAnimation(int id)
{
  object->GetPlayer()->Play(id);
}

void ENEMYOBJECTBODY::SetAnimationLoop(int id, bool loop)
{
  MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
  MOPRA::ANIMATION::CLIP* clip = set ? set->GetAnimation(id) : nullptr;
  if (clip)
    clip->SetLoop(loop);
}

float ENEMYOBJECTBODY::GetAnimationProgress(int id)
{
  // Stays 0 if the player writes nothing, which ENEMY::Swing takes as the start of a swing.
  float progress = 0.0f;
  object->GetPlayer()->GetProgress(id, &progress);
  return progress;
}

bool ENEMYOBJECTBODY::IsAnimationFinished(int id)
{
  return GAMEMODEL::GetAnimationState(object, id) == MOPRA::ANIMATION::PLAYER::FINISHED;
}

void ENEMYOBJECTBODY::FaceHeroine(MOPRA::OBJECT* object, PLAYER& heroine)
{
  MOPRA::NODE* root = object->GetRootNode();
  root->TurnTowards(heroine.GetPosition(), 1.0f, false);
  root->Rotate(90.0f, 0.0f, 0.0f);
}

void ENEMYOBJECTBODY::Walk(const GRPVECTOR& step)
{
  MOPRA::NODE* root = object->GetRootNode();
  root->TurnTowards(heroine.GetPosition(), 1.0f, false);
  root->Move(step.x, 0.0f, step.z);
  root->Rotate(90.0f, 0.0f, 0.0f);
}

float ENEMYOBJECTBODY::GetElevationToHeroine()
{
  return object->GetRootNode()->GetAnglesTo(heroine.GetPosition()).x;
}

void ENEMYOBJECTBODY::HurtHeroine(float life)
{
  heroine.life -= life;
}

void ENEMYOBJECTBODY::Hide()
{
  object->SetVisible(false);
}

void ENEMYOBJECTBODY::DropCard()
{
  enemy.DropCard();
}
