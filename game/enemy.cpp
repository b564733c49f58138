#include "game/enemy.h"

#include <cmath> // sin, cos

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopratexturecache.h"
#include "game/enemybody.h"
#include "game/enemyobjectbody.h"
#include "game/gamemodel.h"
#include "game/gamerandom.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"
#include "graphics/mopraprogramlibrary.h"

namespace
{
const int32_t PICK_ENEMY = 1;
const int32_t PICK_CARD = 2;
const char* const HEADS[4] = {"heart_head.fbx", "diamond_head.fbx", "spade_head.fbx", "club_head.fbx"};

GAMERANDOM& Random()
{
  NIVRAGAME* game = NIVRAGAME::Get();
  return game ? *game->GetRandom() : GAMERANDOM::Get();
}

MOPRA::MATERIAL* CardsMaterial()
{
  MOPRA::MATERIAL* material = GAMEWORLD::Get().cardsMaterial;
  return material ? material : MOPRA::TEXTURECACHE::GetInstance()->FindMaterial("spr");
}

// A line box around the soldier's model, drawn as wireframe.
void AddBoxPart(MOPRA::OBJECT* object)
{
  object->UpdateBoundingBox();
  MOPRA::ENTITY* box = MOPRA::ENTITY::Create();
  MOPRA::NODE* node = MOPRA::NODE::Create();
  // The box is in the meshes' space: it rides where they do.
  node->SetParent(GAMEMODEL::GetMeshRoot(object));
  box->SetNode(node);
  // The mesh cache frees the box at shut-down.
  box->SetMesh(MOPRA::MESH::RegisterUnnamed(MOPRA::MESH::CreateBoundingBox(object->GetBoundingBox())));
  box->SetWireframe(true);
  box->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("basic"));
  object->AddEntity(box);
}

// The part on the node, appended to the object's parts.
void Attach(MOPRA::OBJECT* object, MOPRA::ENTITY* part, MOPRA::NODE* node)
{
  if (!part || !node)
    return;
  part->SetNode(node);
  object->AddEntity(part);
}

// The suit's head on the head bone (none when its model is missing), the
// axe on a node of its own under the right hand.
void Arm(MOPRA::OBJECT* object, int suit)
{
  if (suit >= 0 && suit < 4)
    Attach(object, MOPRA::MODEL::InstantiateEntity(HEADS[suit]), object->FindNode("Model::mixamorig:Head"));
  MOPRA::ENTITY* axe = MOPRA::MODEL::InstantiateEntity("axe.fbx");
  MOPRA::NODE* hand = object->FindNode("Model::mixamorig:RightHand");
  if (!axe || !hand)
    return;
  MOPRA::NODE* carrier = MOPRA::NODE::Create();
  object->GetNodes()->Add(carrier);
  carrier->SetRotation(90.0f, 0.0f, 180.0f);
  carrier->SetParent(hand);
  Attach(object, axe, carrier);
}

// 20 to 29 units from the heroine, the angle in radians.
void Place(MOPRA::OBJECT* object, PLAYER& heroine, GAMERANDOM& random)
{
  MOPRA::NODE* root = object->GetRootNode();
  root->SetPositionVector(heroine.GetPosition());
  float angle = (float)(random.Next() % 360);
  float distance = (float)(20 + random.Next() % 10);
  root->Move(std::sin(angle) * distance, 0.4f, std::cos(angle) * distance);
  root->UpdateLocalMatrix();
  ENEMYOBJECTBODY::FaceHeroine(object, heroine);
}
} // namespace

//--- the soldier's model

void ENEMY::Build(MOPRA::SCENE* scene, int strength)
{
  SetStrength(strength);
  MOPRA::OBJECT* soldier = GAMEMODEL::Copy("card.mopra");
  if (!soldier)
    return;
  MOPRA::ENTITY* body = GAMEMODEL::GetFirstPart(soldier);
  GAMEMODEL::SetMaterialSlot(body, 2, MOPRA::TEXTURECACHE::GetInstance()->FindMaterial("spr"));
  soldier->SetPickMask(PICK_ENEMY);
  AddBoxPart(soldier);
  KVECTOR<MOPRA::ENTITY*>* parts = soldier->GetParts();
  for (uint32_t i = 0; i < parts->size; i++)
    if (parts->data[i] && parts->data[i]->GetSkin())
      parts->data[i]->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("skin_mm"));
  object = soldier;
  GAMEMODEL::UpdateBoundingBox(soldier);
  NIVRAGAME* game = NIVRAGAME::Get();
  if (game)
  {
    card = game->DrawSpawnCard();
    // An empty deck is built again: a full deck before any card repeats.
    if (card.rank == 0)
    {
      game->BuildSpawnDeck();
      card = game->DrawSpawnCard();
    }
  }
  card.flag = 1;
  GAMEMODEL::SetMaterialSlot(body, 1, CardsMaterial());
  GAMEMODEL::ShowFrame(body, card.GetFrame());
  Arm(soldier, card.suit);
  Place(soldier, PLAYER::Get(), Random());
  GAMEMODEL::UpdateBoundingBox(soldier);
  if (scene)
    scene->Add(soldier);
}

void ENEMY::Update(float frameMs)
{
  if (!object)
    return;
  ENEMYOBJECTBODY body(*this, PLAYER::Get());
  Step(body, frameMs, Random());
}

void ENEMY::DropCard()
{
  if (!object)
    return;
  MOPRA::NODE* hips = object->FindNode("Model::mixamorig:Hips");
  if (!hips)
    hips = object->GetRootNode();
  GRPVECTOR at = hips->GetWorldPosition();
  GRPVECTOR angles = hips->GetForwardAngles();
  DROPPEDCARD dropped;
  dropped.card.flag = 1;
  dropped.card.rank = card.rank;
  dropped.card.suit = card.suit;
  dropped.object = GAMEMODEL::Copy("justcard.fbx");
  NIVRAGAME* game = NIVRAGAME::Get();
  dropped.dropTime = game ? game->GetClock()->Now() : GAMECLOCK::Get().Now();
  if (dropped.object)
  {
    MOPRA::NODE* root = dropped.object->GetRootNode();
    dropped.object->SetPickMask(PICK_CARD);
    root->SetPosition(at.x, 0.04f, at.z - 0.4f);
    root->SetRotation(0.0f, angles.y, 180.0f);
    root->SetScale(2.0f);
    GAMEMODEL::ShowFrame(GAMEMODEL::GetFirstPart(dropped.object), card.GetFrame());
    MOPRA::SCENE* arena = game ? game->GetScene(0) : PLAYER::Get().scene;
    if (arena)
      arena->Add(dropped.object);
  }
  GAMEWORLD::Get().droppedCards.push_back(dropped);
}

//--- the rules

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
    Disarm();
    state = ENEMY_STATE_APPROACH;
    break;
  case ENEMY_STATE_APPROACH:
    Approach(body, toHeroine, dist, frameMs, random);
    break;
  case ENEMY_STATE_CLOSE:
    Disarm();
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

void ENEMY::Disarm()
{
  swingArmed = false;
  swingProgress = 1.0f;
}

bool ENEMY::InStrikeWindow(float p) const
{
  // A frame inside 40 % to 60 %, or one long frame that stepped over all of
  // it: the blow does not depend on the frame rate.
  return (p > 0.4f && p < 0.6f) || (swingProgress <= 0.4f && p >= 0.6f);
}

void ENEMY::Swing(ENEMYBODY& body, float dist)
{
  body.PlayAnimation(ANIMATION_ATTACK);
  float p = body.GetAnimationProgress(ANIMATION_ATTACK);
  if (p < 0.2f)
    swingArmed = true;
  if (body.IsAnimationFinished(ANIMATION_ATTACK))
    state = ENEMY_STATE_NEW;
  bool strikes = InStrikeWindow(p);
  swingProgress = p;
  if (!swingArmed || !(dist < REACH) || !strikes)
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
