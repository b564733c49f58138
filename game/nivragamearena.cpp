// The arena half of the game: the heroine and her bullets, spawning
// soldiers, bullet hits, the camera that follows her and drawing the scenes.
#include "game/nivragame.h"

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticlecollider.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "game/gamemodel.h"
#include "game/gameworld.h"
#include "game/player.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"

namespace
{
// Objects the bullets hit: the soldiers.
const int32_t ENEMY_PICK_MASK = 1;

MOPRA::OBJECT* CachedModel(const std::string& name)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::FindCached(name);
  return object ? object : MOPRA::MODEL::LoadModel(name, 0);
}

// Her body stands upright at 1/100 of the file's units under her node.
void PoseHeroine(MOPRA::OBJECT* model, MOPRA::NODE* node)
{
  MOPRA::NODE* body = model->FindNode("Model::NivraModel");
  MOPRA::NODE* hips = model->FindNode("Model::mixamorig:Hips");
  if (body)
    body->ResetTransform();
  if (hips)
    hips->ResetTransform();
  if (body)
  {
    body->Rotate(90.0f, 0.0f, 0.0f);
    body->SetScale(1.0f);
  }
  model->GetRootNode()->SetScale(0.01f);
  model->GetRootNode()->SetParent(node);
}

// The gun spins on its animation 0, looping, in her right hand.
void ArmHeroine(PLAYER& player, MOPRA::SCENE* arena)
{
  MOPRA::ANIMATION::PLAYER* spin = player.gun->GetPlayer();
  MOPRA::ANIMATION::CLIP* clip = spin->GetAnimations() ? spin->GetAnimations()->GetAnimation(0) : nullptr;
  if (clip)
    clip->SetLoop(true);
  spin->SetState(0, MOPRA::ANIMATION::PLAYER::PLAYING);
  player.gunNode = arena->CreateNode();
  player.gunNode->SetPosition(0.0f, 20.0f, 0.0f);
  player.gunNode->SetScale(2.0f);
  player.gunNode->SetRotation(90.0f, 180.0f, 0.0f);
  player.gun->GetRootNode()->SetParent(player.gunNode);
  player.gunNode->SetParent(player.model->FindNode("Model::mixamorig:RightHand"));
}
} // namespace

//--- the heroine

void NIVRAGAME::LoadPlayer()
{
  PLAYER& player = PLAYER::Get();
  MOPRA::SCENE* arena = GetScene(0);
  failSound = GAMEMODEL::CreateSound("cartoon_fail.mp3");
  player.model = CachedModel("nivra.mopra");
  player.gun = CachedModel("minigun.FBX");
  if (!arena || !player.model || !player.gun)
    return;
  arena->Add(player.model);
  player.model->GetPlayer()->Play(PLAYER::ANIMATION_IDLE);
  player.node = arena->CreateNode();
  PoseHeroine(player.model, player.node);
  player.shotSound = GAMEMODEL::CreateSound("minigun.mp3");
  ArmHeroine(player, arena);
  // The muzzle, in the model's units before its 1/100 scale.
  player.emitterNode = arena->CreateNode();
  player.emitterNode->SetPosition(-4.0f, 82.0f, 50.0f);
  player.emitterNode->SetRotation(0.0f, 0.0f, 0.0f);
  player.emitterNode->SetParent(player.model->GetRootNode());
  player.moveTarget = player.model->GetRootNode()->GetWorldPosition() + GRPVECTOR(10.0f, 0.0f, 0.0f);
  arena->Add(player.gun);
  KVECTOR<MOPRA::ENTITY*>* parts = player.model->GetParts();
  for (uint32_t i = 0; i < parts->size; i++)
    if (parts->data[i])
      parts->data[i]->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("skintexture"));
}

// Bullets leave the muzzle straight ahead; a collider stops those that
// cross a soldier's box and records the soldier.
void NIVRAGAME::CreateBulletEmitter()
{
  MOPRA::SCENE* arena = GetScene(0);
  PLAYER& player = PLAYER::Get();
  emitter = MOPRA::PARTICLE::INSTANCEDGENERATOR::Create("bullet2.png");
  emitter->SetEnabled(false);
  emitter->SetMaxParticles(1000);
  emitter->SetParticleTimeScale(1.0f);
  emitter->SetSpeed(5.0f);
  emitter->SetLife(1.0f);
  emitter->SetEmissionRate(20.0f);
  emitter->SetSpreadAngle(0.0f);
  emitter->SetAngleOffset(0.0f);
  emitter->SetRotationSpeed(0.0f);
  emitter->SetSize(1.0f);
  emitter->SetGrowth(0.0f);
  if (!arena)
    return;
  MOPRA::NODE* node = arena->CreateNode();
  node->Move(0.0f, 10.0f, -20.0f);
  if (player.emitterNode)
  {
    player.emitterNode->Rotate(90.0f, 0.0f, 0.0f);
    node->SetParent(player.emitterNode);
  }
  emitter->SetNode(node);
  auto* collider = dynamic_cast<MOPRA::PARTICLE::Collider*>(MOPRA::PARTICLE::AFFECTOR::Create("collider"));
  if (collider)
  {
    collider->SetScene(arena);
    collider->mask = ENEMY_PICK_MASK;
    emitter->AddAffector(collider);
  }
  arena->AddEntity(emitter);
}

//--- soldiers and bullets

void NIVRAGAME::SpawnEnemy(int strength)
{
  std::vector<ENEMY>& enemies = GAMEWORLD::Get().enemies;
  enemies.emplace_back();
  enemies.back().id = (int)enemies.size();
  enemies.back().Build(GetScene(0), strength);
}

// The records keep each slot's last hit, so one bullet may come again on
// later frames: HitEnemy leaves soldiers already hit alone.
void NIVRAGAME::ReportBulletHits()
{
  if (!emitter || emitter->GetAffectors()->size == 0)
    return;
  auto* collider = dynamic_cast<MOPRA::PARTICLE::Collider*>(emitter->GetAffectors()->data[0]);
  if (!collider || !collider->hit)
    return;
  for (const MOPRA::PARTICLE::PARTICLEDATA& particle : emitter->particles)
    if (particle.hitObject)
      HitEnemy(particle.hitObject);
}

//--- camera and drawing

void NIVRAGAME::FollowPlayer()
{
  MOPRA::CAMERA* camera = GetFirstCamera(GetScene(0));
  MOPRA::NODE* node = PLAYER::Get().node;
  if (!camera || !node)
    return;
  // The arena camera gets no viewport elsewhere: without one no cursor ray
  // reaches the ground.
  SetViewportToScreen(camera);
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  GRPVECTOR target = node->GetWorldPosition();
  camera->SetTarget(target.x, target.y, target.z);
}
