/*
 * Builds the card objects, keeps them in step with the hand and bonus data, and finds them again
 * by ray. The materials come first: the sheets are made once, then the makers copy the card model,
 * name the copies and add them to the scene. After that ShowHeld and Turn carry slot and selection
 * state over to the objects, and the picks use the masks the makers set to tell hand cards from
 * bonus cards.
 */
#include "game/cardobjects.h"

#include <string>

#include "entity/mopracamera.h"
#include "entity/mopramaterial.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpray.h"
#include "game/gamemodel.h"
#include "game/hand.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"

namespace
{
const char* const CARD_MODEL = "justcard.fbx";
const char* const SOLDIER_MODEL = "card.mopra";
// The face pictures of the three level-up cards.
const char* const BONUS_PICTURES[3][2] = {
    {"vorlesk", "vorlesk.png"}, {"pelmick", "pelmick_card.png"}, {"sorvane", "mad_sorvane.png"}};

MOPRA::MATERIAL* MakeMaterial(const std::string& name, const std::string& texture)
{
  MOPRA::MATERIAL::DESCRIPTION description;
  description.name = name;
  description.entries.push_back({0, texture});
  return MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial(description);
}

// Turns one axis 10 degrees a frame: towards -180 when face up is wanted,
// back towards 0 otherwise.
float TurnStep(float angle, bool faceUp)
{
  // The step is not trimmed to the limit. From 0 it takes 18 steps to reach -180 exactly, but -175
  // would still get -10 and end at -185.
  if (faceUp && angle > -180.0f)
    return -10.0f;
  if (!faceUp && angle < 0.0f)
    return 10.0f;
  return 0.0f;
}
} // namespace

MOPRA::MATERIAL* CARDOBJECTS::MakeCardsMaterial()
{
  MOPRA::MATERIAL* material = MakeMaterial("spr", "sprite(cards_sprites.png,13,4)");
  // MakeHandCards sets no material on its copies; slot 1 is filled here, on the cached models. A
  // model without a part is passed over.
  for (const char* name : {SOLDIER_MODEL, CARD_MODEL})
  {
    MOPRA::ENTITY* part = GAMEMODEL::GetFirstPart(MOPRA::MODEL::FindCached(name));
    if (!part)
      continue;
    GAMEMODEL::SetMaterialSlot(part, 1, material);
    part->SetFrameStep(0.0f);
  }
  return material;
}

MOPRA::MATERIAL* CARDOBJECTS::MakePowerUpMaterial()
{
  return MakeMaterial("powerup", "sprite(power_ups.png,4,4)");
}

void CARDOBJECTS::MakeBonusCards(MOPRA::SCENE* scene, std::vector<BONUSCARD>& cards)
{
  // Found by name, so MakePowerUpMaterial has to run before this.
  MOPRA::MATERIAL* powerUps = MOPRA::TEXTURECACHE::GetInstance()->FindMaterial("powerup");
  for (int i = 0; i < 3; i++)
  {
    MOPRA::OBJECT* object = GAMEMODEL::Copy(CARD_MODEL);
    MOPRA::ENTITY* part = GAMEMODEL::GetFirstPart(object);
    // A skipped card is not appended, so the list can be shorter than three; card.index, not the
    // place in the list, tells which card it is.
    if (!part || !scene)
      continue;
    GAMEMODEL::SetMaterialSlot(part, 0, MakeMaterial(BONUS_PICTURES[i][0], BONUS_PICTURES[i][1]));
    GAMEMODEL::SetMaterialSlot(part, 1, powerUps);
    GAMEMODEL::ShowFrame(part, i);
    BONUSCARD card;
    card.object = object;
    card.index = i;
    cards.push_back(card);
    object->SetPickMask(MASK_BONUS);
    object->SetName("bonus_card" + std::to_string(i));
    object->GetRootNode()->SetPosition(2.0f * (float)i, 0.0f, -2.0f);
    object->GetRootNode()->SetScale(2.5f);
    object->SetVisible(false);
    scene->Add(object);
  }
}

void CARDOBJECTS::MakeHandCards(MOPRA::SCENE* scene, HAND& hand)
{
  for (int j = 0; j < HAND::SLOTS; j++)
  {
    // Slot and object are appended before the check below, so both lists grow together and index j
    // means the same card in each, even when the object could not be set up.
    hand.slots.push_back(CARD());
    MOPRA::OBJECT* object = GAMEMODEL::Copy(CARD_MODEL);
    hand.objects.push_back(object);
    MOPRA::ENTITY* part = GAMEMODEL::GetFirstPart(object);
    if (!part || !scene)
      continue;
    object->SetName("hand_card" + std::to_string(j));
    object->GetRootNode()->Move((float)j, 0.0f, 0.0f);
    object->GetRootNode()->Rotate(0.0f, 180.0f, 0.0f);
    GAMEMODEL::ShowFrame(part, 0);
    object->SetPickMask(MASK_CARD);
    scene->Add(object);
  }
}

void CARDOBJECTS::ShowHeld(HAND& hand)
{
  for (size_t j = 0; j < hand.objects.size() && j < hand.slots.size(); j++)
    if (hand.objects[j])
      hand.objects[j]->SetVisible(hand.slots[j].flag != 0);
}

void CARDOBJECTS::Turn(HAND& hand, std::vector<BONUSCARD>& cards)
{
  for (size_t j = 0; j < hand.objects.size() && j < hand.slots.size(); j++)
  {
    MOPRA::ENTITY* part = GAMEMODEL::GetFirstPart(hand.objects[j]);
    if (!part)
      continue;
    // The frame follows the slot on every call: suit 2, rank 5 gives 2 * 13 + 5 = 31.
    part->SetFrameTime((float)hand.slots[j].GetFrame());
    MOPRA::NODE* root = hand.objects[j]->GetRootNode();
    root->Rotate(0.0f, 0.0f, TurnStep(root->GetRotation().z, hand.slots[j].selected));
  }
  for (BONUSCARD& card : cards)
  {
    if (!card.object)
      continue;
    MOPRA::NODE* root = card.object->GetRootNode();
    // Bonus cards turn about x, hand cards about z; each angle is read back from the node, so no
    // turning state is kept here.
    root->Rotate(TurnStep(root->GetRotation().x, card.selected), 0.0f, 0.0f);
  }
}

namespace
{
MOPRA::OBJECT* FirstHit(MOPRA::SCENE* scene, GRPRAY& ray, int mask)
{
  KVECTOR<MOPRA::PICKHIT> hits;
  // With no hits the list has no first entry to read.
  if (!scene || scene->Pick(&ray, &hits, mask) == 0)
    return nullptr;
  return hits.data[0].object;
}
} // namespace

MOPRA::OBJECT* CARDOBJECTS::PickUnderCursor(MOPRA::SCENE* scene, INPDEVICE* mouse, int mask)
{
  INPCURSOR* cursor = mouse ? mouse->GetCursor(0) : nullptr;
  // The ray needs a camera, so an empty camera list ends the pick before entry 0 is read.
  if (!scene || !cursor || scene->GetCameras()->size == 0)
    return nullptr;
  GRPRAY ray;
  scene->GetCameras()->data[0]->GetRay(ray, cursor->GetX(), cursor->GetY());
  return FirstHit(scene, ray, mask);
}

MOPRA::OBJECT* CARDOBJECTS::PickBelow(MOPRA::SCENE* scene, const GRPVECTOR& point, int mask)
{
  GRPRAY ray(point, GRPVECTOR(0.0f, -1.0f, 0.0f));
  return FirstHit(scene, ray, mask);
}
