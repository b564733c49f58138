// The heroine's side of the card game: picking up dropped cards, clicking
// hand cards and choosing a level-up card.
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/cardobjects.h"
#include "game/gameinput.h"
#include "game/gameworld.h"
#include "game/nivragame.h"
#include "game/player.h"

namespace
{
// Only the released state counts, so pressing or holding the button toggles nothing.
bool ClickedThisFrame(INPDEVICE* mouse)
{
  return GAMEINPUT::GetState(mouse, INPBUTTON::MOUSE_LEFT_BUTTON) == INPBUTTON_STATE_RELEASED;
}
} // namespace

// Finds one card object below a point one unit above the model's root, then matches that object to
// its entry in the dropped cards. At most one card is taken per call.
void PLAYER::PickUpCards()
{
  NIVRAGAME* game = NIVRAGAME::Get();
  if (!game || !model)
    return;
  GRPVECTOR above = model->GetRootNode()->GetWorldPosition();
  above.y += 1.0f;
  MOPRA::OBJECT* hit = CARDOBJECTS::PickBelow(scene, above, CARDOBJECTS::MASK_CARD);
  // She stops a unit short of the point she walks to: having walked to a
  // point on a card, she takes that card.
  if (!hit && !moving)
  {
    GRPVECTOR reached(moveTarget.x, moveTarget.y + 1.0f, moveTarget.z);
    hit = CARDOBJECTS::PickBelow(scene, reached, CARDOBJECTS::MASK_CARD);
  }
  if (!hit)
    return;
  for (DROPPEDCARD& dropped : GAMEWORLD::Get().droppedCards)
  {
    // An entry whose flag is 0 has been taken or retired already; skipping it lets a later entry
    // with the same object still match.
    if (dropped.object != hit || !dropped.card.flag)
      continue;
    // When the hand refuses the card, the entry keeps its flag and stays visible, so a later call
    // can try again.
    if (game->GetHand()->Take(dropped.card.suit, dropped.card.rank))
    {
      dropped.card.flag = 0;
      hit->SetVisible(false);
    }
    return;
  }
}

// Returns true whenever the cursor is over a hand card, clicked or not; the click only decides
// whether its selection toggles.
bool PLAYER::ClickHandCard(INPDEVICE* mouse)
{
  NIVRAGAME* game = NIVRAGAME::Get();
  if (!game)
    return false;
  HAND& hand = *game->GetHand();
  CARDOBJECTS::ShowHeld(hand);
  MOPRA::OBJECT* hit = CARDOBJECTS::PickUnderCursor(game->GetScene(1), mouse, CARDOBJECTS::MASK_CARD);
  if (!hit)
    return false;
  // Objects and slots are paired by index, so the search ends at the shorter of the two.
  for (size_t j = 0; j < hand.objects.size() && j < hand.slots.size(); j++)
  {
    if (hand.objects[j] != hit)
      continue;
    if (ClickedThisFrame(mouse))
      hand.slots[j].selected = !hand.slots[j].selected;
    return true;
  }
  return false;
}

// Works in two phases. With no card selected it looks for a click and returns true; once one is
// selected it returns false and only runs the timer, so the choice can't be changed by another
// click here.
bool PLAYER::HandleBonusPick(INPDEVICE* mouse)
{
  NIVRAGAME* game = NIVRAGAME::Get();
  if (!game)
    return true;
  GAMEWORLD& world = GAMEWORLD::Get();
  for (BONUSCARD& card : world.bonusCards)
  {
    if (!card.selected)
      continue;
    // Frame times add up until the wait is over: at 16 per frame the reward comes on the 125th
    // call.
    world.bonusPickTimer += game->GetLastFrameTime();
    if (world.bonusPickTimer >= 2000)
    {
      ApplyReward(card.kind);
      game->LevelUp(false);
      // Back to 0 so that the next pick gets its full wait.
      world.bonusPickTimer = 0;
    }
    return false;
  }
  MOPRA::OBJECT* hit = CARDOBJECTS::PickUnderCursor(game->GetScene(2), mouse, CARDOBJECTS::MASK_BONUS);
  for (BONUSCARD& card : world.bonusCards)
  {
    if (!hit || card.object != hit)
      continue;
    if (ClickedThisFrame(mouse))
      card.selected = !card.selected;
    break;
  }
  return true;
}
