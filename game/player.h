#ifndef MOPRA_GAME_PLAYER_H
#define MOPRA_GAME_PLAYER_H

#include "foundation/grpvector.h"

class INPDEVICE;
class PLAYERCARDS;
class SNDELEMENT;

namespace MOPRA
{
class CAMERA;
class NODE;
class OBJECT;
class SCENE;
namespace PARTICLE
{
class GENERATOR;
}
} // namespace MOPRA

// What one frame of firing asks of the emitter and the shot sound.
struct PLAYERFIRING
{
  // Emission rate to set, or -1 to leave it.
  float emissionRate = -1.0f;
  bool startSound = false;
  bool stopSound = false;
  bool emitterEnabled = false;
};

// The heroine's state: one record for the process.
class PLAYER
{
public:
  // Animation ids of the heroine's model.
  static constexpr int ANIMATION_IDLE = 1;
  static constexpr int ANIMATION_DEATH = 3;
  static constexpr int ANIMATION_RUN = 4;

  bool moving = false;
  bool firing = false;
  bool dead = false;
  MOPRA::SCENE* scene = nullptr;
  MOPRA::NODE* node = nullptr;
  MOPRA::OBJECT* model = nullptr;
  MOPRA::OBJECT* gun = nullptr;
  MOPRA::NODE* gunNode = nullptr;
  MOPRA::NODE* emitterNode = nullptr;
  GRPVECTOR moveTarget;
  GRPVECTOR fireTarget;
  int level = 1;
  int expNeeded = 100;
  int damageUps = 0;
  float maxLife = 100.0f;
  float life = 100.0f;
  float ammo = 100.0f;
  float maxAmmo = 100.0f;
  float speed = 500.0f;
  float shotSpeed = 200.0f;
  float damage = 100.0f;
  float lifeRegen = 1.0f;
  float cardPool = 2.0f;
  int exp = 0;
  float suitMultiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  SNDELEMENT* shotSound = nullptr;
  bool shotSoundPlaying = false;
  // The left button was down when the round started: no shot until it has
  // been up once.
  bool fireHeldOver = false;
  // The hand and bonus cards her clicks and steps reach, or null.
  PLAYERCARDS* cards = nullptr;

  // The process-wide record.
  static PLAYER& Get();

  // One playing frame of the heroine (the game's emitter, arena camera,
  // ground plane and frame time): death, facing, firing, bullet look, the
  // hand, input, walking, animations and card pick-up.
  void Update(INPDEVICE* mouse, INPDEVICE* keyboard);
  // Where the heroine's model stands (her node when there is no model).
  GRPVECTOR GetPosition() const;

  // Where the camera's ray through the cursor meets the ground plane (normal
  // and distance in w); (0, 0, 0) for a ray that does not fall through it.
  static GRPVECTOR GetGroundPoint(MOPRA::CAMERA* camera, float x, float y, const GRPVECTOR& plane);
  // The right button walks to the ground point under cursor 0 (released, she
  // stops), the left one fires at it.
  void UpdateTargets(MOPRA::CAMERA* camera, INPDEVICE* mouse, const GRPVECTOR& plane);
  // At the round's start: a left button already down then (the press that
  // started it) fires only after a release.
  void HoldFireUntilRelease() { fireHeldOver = true; }
  void SetMoveTarget(const GRPVECTOR& point);
  void SetFireTarget(const GRPVECTOR& point);
  void ApplyReward(int kind);
  // Plays the selected cards of the game's hand (not while the bonus cards
  // are offered): experience, and a level-up with its bonus cards.
  void PlayHand();
  // The dropped card under the heroine goes into the hand.
  void PickUpCards();
  // Shows the held hand cards; a click on one toggles its selection. True
  // while the cursor is over a hand card.
  bool ClickHandCard(INPDEVICE* mouse);
  // The level-up choice: false once a card is chosen (its reward comes 2 s
  // later), true while the cards wait for a click.
  bool HandleBonusPick(INPDEVICE* mouse);
  // Adds score x cardPool (truncated); true when that raised the level (at
  // most one level a hand).
  bool AddExperience(int score);
  // Life regained over a frame, capped at maxLife.
  void Regenerate(float frameMs);
  // The ammunition of one frame, per frame and not per second: 1 a firing
  // frame, 0.25 an idle one.
  PLAYERFIRING StepFiring();
  // Bullet size and colour by level; false for a level that keeps the last look.
  static bool GetBulletLook(int level, float& size, float colour[3]);

private:
  // Death animation, then the game's end; true when she is dead.
  bool UpdateDeath(MOPRA::PARTICLE::GENERATOR* emitter);
  void Fire(MOPRA::PARTICLE::GENERATOR* emitter);
  void RouteInput(INPDEVICE* mouse, INPDEVICE* keyboard);
  void Walk(float frameMs);
  void Animate();
};

#endif
