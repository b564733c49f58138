#ifndef MOPRA_GAME_NIVRAGAME_H
#define MOPRA_GAME_NIVRAGAME_H

#include <string>
#include <vector>

#include "app/mopraapplication.h"
#include "entity/moprascene.h"
#include "foundation/grpvector.h"
#include "game/bonuscard.h"
#include "game/card.h"
#include "game/gameassets.h"
#include "game/gameclock.h"
#include "game/gamerandom.h"
#include "game/hand.h"
#include "game/intro.h"
#include "game/spawndeck.h"

class GRPWIDGETPASS;
class SNDELEMENT;

namespace MOPRA
{
class CAMERA;
class OBJECT;
namespace PARTICLE
{
class INSTANCEDGENERATOR;
}
} // namespace MOPRA

enum NIVRAGAME_STATE
{
  NIVRAGAME_STATE_SETUP = 0,
  NIVRAGAME_STATE_INTRO = 1,
  NIVRAGAME_STATE_START = 2,
  NIVRAGAME_STATE_PLAYING = 4,
  NIVRAGAME_STATE_LOST = 5,
  NIVRAGAME_STATE_WON = 6,
  NIVRAGAME_STATE_QUIT = 7
};

// The card shooter: an intro, the title page, rounds of 140 seconds against
// card soldiers, the hand scored as poker hands, victory or game over.
class NIVRAGAME : public MOPRA::APPLICATION
{
public:
  NIVRAGAME();
  ~NIVRAGAME() override;

  // A page the game shows that its pass could not build ends the run with
  // one line naming the page.
  bool Frame() override;
  // Checks and loads the game's models; one that cannot be read ends the
  // run (exit kind 1) with one line on standard error naming the file.
  virtual bool LoadAssets();
  // Checks the resource folder and the files the game reads besides its
  // models; a failure ends the start with one line on standard error.
  bool InitDefaults() override;
  bool LoadConfigurationFromFile() override;
  // A window that cannot be made ends the start with one line.
  bool InitMainScreen() override;
  // One line each; the default is used.
  void OnSettingRefused(const std::string& reason) override;
  bool OnStart() override;
  // After the start, in the first frame step, before the first frame: the
  // sounds are checked, then the models (LoadAssets).
  bool OnStarted() override;
  bool OnEnd() override;
  bool IsRunning() override;
  bool OnEvent(int event, GRPSUBJECT* subject) override;

  virtual void BuildSpawnDeck();
  virtual CARD DrawSpawnCard();
  virtual void StartRound();
  virtual void UpdateHud();
  virtual bool UpdateGameFrame();
  virtual bool HitEnemy(MOPRA::OBJECT* object);
  // Appends one soldier of that strength and builds it in the arena.
  virtual void SpawnEnemy(int strength);
  virtual bool Tick(float frameMs);
  virtual void HandleCameraKeys();

  static NIVRAGAME* Get() { return instance; }
  // The heroine and her gun in the arena; the bullet emitter at the muzzle.
  void LoadPlayer();
  void CreateBulletEmitter();
  void GameOver();
  void Victory();
  // Offers the three bonus cards (true) or takes them away (false).
  void LevelUp(bool on);
  // The reward kind of the card: three draws a level-up, cards 0, 1, 2.
  int RollLevelUpBonus(const BONUSCARD& card);

  int GetGameState() const { return state; }
  void SetGameState(int value) { state = value; }
  HAND* GetHand() { return &hand; }
  int GetElapsedSeconds() const { return elapsedSeconds; }
  // The clock and random source of the rules (the process-wide ones unless
  // a test sets its own).
  void SetClock(GAMECLOCK* value) { clock = value; }
  void SetRandom(GAMERANDOM* value) { random = value; }

  MOPRA::SCENE* GetScene(size_t index) const { return index < scenes.size() ? scenes[index] : nullptr; }
  MOPRA::INTRO* GetIntro() { return &intro; }
  MOPRA::PARTICLE::INSTANCEDGENERATOR* GetEmitter() const { return emitter; }
  const GRPVECTOR& GetGroundPlane() const { return groundPlane; }
  GAMERANDOM* GetRandom() const { return random; }
  GAMECLOCK* GetClock() const { return clock; }
  MOPRA::SCENE* GetIntroScene() { return &introScene; }

protected:
  // The whole seconds of the round so far.
  int ReadRoundClock();
  // A new registered scene, initialised.
  MOPRA::SCENE* AddScene();
  // The first camera of a scene (its default one), or null.
  static MOPRA::CAMERA* GetFirstCamera(MOPRA::SCENE* scene);
  // A scene whose first camera looks straight down on the cards.
  MOPRA::SCENE* AddCardScene();
  void QueueIntro();
  void SetViewportToScreen(MOPRA::CAMERA* camera);
  // Every bullet's recorded hit of this frame reaches HitEnemy.
  void ReportBulletHits();
  // The arena's first camera orbits the heroine's node.
  void FollowPlayer();
  // Asks the widget pass for that page.
  void SwitchPage(int id);
  // Each scene over the last, on a cleared depth buffer.
  void DrawScenes();
  // The round's first frame of the arena; the round's clock starts after it.
  void DrawFirstFrame();

  MOPRA::INTRO intro;
  MOPRA::SCENE introScene;
  int state = NIVRAGAME_STATE_SETUP;
  HAND hand;
  SPAWNDECK spawnDeck;
  SNDELEMENT* failSound = nullptr;
  // 0 the arena, 1 the hand scene, 2 the bonus-card scene.
  std::vector<MOPRA::SCENE*> scenes;
  MOPRA::PARTICLE::INSTANCEDGENERATOR* emitter = nullptr;
  GRPVECTOR groundPlane;
  GAMECLOCK::TIME roundStart;
  GRPWIDGETPASS* widgetPass = nullptr;
  int elapsedSeconds = 0;
  // The arena has just been drawn for the first time: the next frame's time
  // counts from then.
  bool roundFresh = false;
  // Left Alt was down in the last playing frame: the camera is steered.
  bool steering = false;
  // A model or node the game needs is missing: the run ends.
  bool assetsMissing = false;
  // The user did not ask for OpenAL's own error lines.
  bool quietSoundLibrary = false;
  GAMECLOCK* clock = &GAMECLOCK::Get();
  GAMERANDOM* random = &GAMERANDOM::Get();

private:
  // Writes the line to standard error and ends the run with exit kind 1;
  // false.
  bool Fail(const std::string& line);
  // The line of the first page of the pass, once it is drawn, that it could
  // not build (the reason logged while it was drawn, else a page without
  // memory); empty when every page was built.
  static std::string UnbuiltPage(GRPWIDGETPASS* pass, const std::string& reason);
  static std::string MissingModelLine(const GAMEASSETS::MISSING& missing);
  // The sounds the game plays without: one line each, and one when sound
  // is on but no device opened.
  void ReportSounds();

  static NIVRAGAME* instance;
};

#endif
