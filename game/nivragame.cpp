#include "game/nivragame.h"

#include <cstdio>  // fprintf
#include <cstdlib> // getenv
#include <ctime>   // time
#include <algorithm> // max
#include <string>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/camerakeys.h"
#include "game/cardinput.h"
#include "game/cardobjects.h"
#include "game/gameassets.h"
#include "game/gameerrorline.h"
#include "game/gamefiles.h"
#include "game/gameinput.h"
#include "game/gamerandom.h"
#include "game/gameworld.h"
#include "game/hud.h"
#include "game/player.h"
#include "game/roundclock.h"
#include "graphics/grpgl.h"
#include "graphics/grppass.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/os/osprocess.h"
#include "platform/os/ossoundlib.h"
#include "platform/sndfactory.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

namespace
{
// Observer events the game answers.
const int EVENT_INTRO_FINISHED = 28;
const int EVENT_WIDGET_CLICK = 37;
// Colour, depth and stencil.
const uint32_t CLEAR_SCREEN = 0x4500;
const uint32_t CLEAR_DEPTH = 0x100;
// Pages of the widget pass.
const int PAGE_TITLE = 0;
const int PAGE_HUD = 1;
const int PAGE_GAME_OVER = 2;
const int PAGE_VICTORY = 3;
} // namespace

NIVRAGAME* NIVRAGAME::instance = nullptr;

NIVRAGAME::NIVRAGAME() = default;

NIVRAGAME::~NIVRAGAME()
{
  if (instance != this)
    return;
  instance = nullptr;
  // The run's soldiers, cards and heroine hold objects, nodes and sounds
  // that the engine frees once the game has gone: a later run starts from
  // none of them.
  GAMEWORLD::Get() = GAMEWORLD();
  PLAYER::Get() = PLAYER();
}

//--- application hooks

bool NIVRAGAME::InitDefaults()
{
  MOPRA::LOG::GetInstance()->SetActive(false);
  // OpenAL and the ALSA library it loads write their own errors (no device)
  // to standard error, which is kept for the game's line, unless the user
  // asks for OpenAL's.
  quietSoundLibrary = !std::getenv("ALSOFT_LOGLEVEL");
  OSPROCESS::SetEnvironmentDefault("ALSOFT_LOGLEVEL", "0");
  if (!MOPRA::APPLICATION::InitDefaults())
    return false;
  std::string line;
  if (!GAMEFILES::CheckFolder(line) || !GAMEFILES::CheckNeeded(line))
    return Fail(line);
  return true;
}

bool NIVRAGAME::LoadConfigurationFromFile()
{
  GAMEERRORLINE error;
  if (MOPRA::APPLICATION::LoadConfigurationFromFile())
    return true;
  std::string name = settingsFileName.ConvertToStdString();
  std::string reason = error.Caught() ? error.GetReason() : GAMEFILES::WhyUnopened("", name);
  return Fail(GAMEFILES::Line("", name, reason.empty() ? "cannot be read" : reason));
}

// Sound files and the device are first needed after the window shows: the
// sound library and FFmpeg's are loaded then.
void NIVRAGAME::ReportSounds()
{
  // Before OpenAL opens the device and loads ALSA.
  if (quietSoundLibrary)
    OSSOUNDLIB::QuietErrors();
  std::vector<std::string> skipped;
  GAMEFILES::CheckSounds(skipped);
  for (const std::string& sound : skipped)
    fprintf(stderr, "%s\n", sound.c_str());
  // Sound is on in the settings but no device opened: the game plays silent.
  if (GRPAPPLICATION_SOUNDENABLED && !MOPRA::FACTORY::GetInstance()->GetSoundFactory()->IsActive())
    fprintf(stderr, "no sound device could be opened: the game plays without sound\n");
}

bool NIVRAGAME::InitMainScreen()
{
  GAMEERRORLINE error;
  if (MOPRA::APPLICATION::InitMainScreen())
    return true;
  return Fail(error.Caught() ? error.GetMessage() : "the window could not be made");
}

void NIVRAGAME::OnSettingRefused(const std::string& reason)
{
  fprintf(stderr, "%s\n", GAMEFILES::Line("", settingsFileName.ConvertToStdString(), reason).c_str());
}

// The file a reader refused (the model or a file it points to) with the
// reader's reason; else the model and what it lacks.
std::string NIVRAGAME::MissingModelLine(const GAMEASSETS::MISSING& missing)
{
  if (!missing.lack.empty())
    return GAMEFILES::Line("graphics", missing.model, "has no " + missing.lack);
  if (!missing.file.empty())
    return GAMEFILES::Line("graphics", missing.file, missing.reason);
  return GAMEFILES::Line("graphics", missing.model, missing.reason.empty() ? "cannot be read" : missing.reason);
}

bool NIVRAGAME::Fail(const std::string& line)
{
  // The log is off: the one line goes to standard error.
  fprintf(stderr, "%s\n", line.c_str());
  SetExitKind(GRPAPPLICATION_EXIT_ERROR);
  return false;
}

//--- scenes

MOPRA::SCENE* NIVRAGAME::AddScene()
{
  MOPRA::SCENE* scene = new MOPRA::SCENE();
  MOPRA::ENTITY::Register(scene);
  scenes.push_back(scene);
  scene->Init();
  return scene;
}

MOPRA::CAMERA* NIVRAGAME::GetFirstCamera(MOPRA::SCENE* scene)
{
  if (!scene || scene->GetCameras()->size == 0)
    return nullptr;
  return scene->GetCameras()->data[0];
}

void NIVRAGAME::SetViewportToScreen(MOPRA::CAMERA* camera)
{
  if (camera && screen)
    camera->SetViewport(screen->GetWidth(), screen->GetHeight());
}

MOPRA::SCENE* NIVRAGAME::AddCardScene()
{
  MOPRA::SCENE* scene = AddScene();
  MOPRA::CAMERA* camera = GetFirstCamera(scene);
  SetViewportToScreen(camera);
  if (camera)
  {
    camera->SetPosition(1.6f, 9.0f, -3.0f);
    camera->SetAngles(270.0f, -90.0f, 0.0f);
  }
  scene->GetGrid()->SetVisible(false);
  return scene;
}

void NIVRAGAME::QueueIntro()
{
  intro.AddStep(0, 7, "poweron.mp3");
  intro.AddStep(3000, 1, "mopra_logo.png");
  intro.AddStep(0, 7, "mopra_audio.ogg");
  intro.AddStep(2000, 0, "");
  intro.AddStep(3000, 2, "mopra_logo.png");
  intro.AddStep(0, 7, "Vuvedi Vodoze.mp3");
  intro.AddStep(2000, 1, "purple.gif");
  intro.AddStep(-1, 8, "nivra.html");
}

bool NIVRAGAME::OnStart()
{
  instance = this;
  AddScene();
  BuildSpawnDeck();
  introScene.Init();
  QueueIntro();
  introScene.AddEntity(&intro);
  SubscribeOrThrow(&intro);
  if (mainScene)
    widgetPass = dynamic_cast<GRPWIDGETPASS*>(mainScene->CreatePass("widget", 100, true));
  if (widgetPass)
  {
    SubscribeOrThrow(widgetPass);
    widgetPass->SetEnabled(false);
    const std::pair<int, const char16_t*> pages[] = {
        {PAGE_TITLE, u"nivra.html"}, {PAGE_HUD, u"ui.html"}, {PAGE_GAME_OVER, u"gameover.html"},
        {PAGE_VICTORY, u"victory.html"}};
    for (const auto& page : pages)
      if (!widgetPass->AddPage(page.first, page.second))
        return Fail(GAMEFILES::Line("graphics", GRPSTRING(page.second).ConvertToStdString(), "no memory for the page"));
  }
  // The ground: the plane y = 0, normal (1, 0, 0) x (0, 0, 1).
  groundPlane = GRPVECTOR::CrossProduct(GRPVECTOR(1.0f, 0.0f, 0.0f), GRPVECTOR(0.0f, 0.0f, 1.0f));
  groundPlane.w = 0.0f;
  MOPRA::LIGHT::SetShadows(false);
  PLAYER::Get().scene = scenes[0];
  // The intro scene's camera, current since its Init.
  MOPRA::CAMERA* camera = MOPRA::CAMERA::GetCurrent();
  SetViewportToScreen(camera);
  if (camera)
  {
    camera->SetAngles(-60.0f, -30.0f, 0.0f);
    camera->SetPosition(-1.0f, 1.0f, 1.0f);
    camera->SetDistance(10.0f);
  }
  return true;
}

// The models are checked before the first frame reads a key: a run that
// Escape ends has said what is wrong with its files.
bool NIVRAGAME::OnStarted()
{
  ReportSounds();
  if (state == NIVRAGAME_STATE_SETUP)
  {
    if (!LoadAssets())
      return false;
    state = NIVRAGAME_STATE_INTRO;
  }
  return MOPRA::APPLICATION::OnStarted();
}

bool NIVRAGAME::LoadAssets()
{
  AddCardScene();
  AddCardScene();
  GAMEASSETS::MISSING missing;
  if (!GAMEASSETS::Check(GAMEASSETS::GetNeeds(), missing))
  {
    Fail(MissingModelLine(missing));
    assetsMissing = true;
    return false;
  }
  GAMEASSETS::Preload();
  GAMEWORLD& world = GAMEWORLD::Get();
  world.cardsMaterial = CARDOBJECTS::MakeCardsMaterial();
  random->Seed((unsigned)time(nullptr));
  // The deck of the start was shuffled before the seed, the same in every
  // game: the first soldiers' cards come from one shuffled after it.
  spawnDeck = SPAWNDECK();
  BuildSpawnDeck();
  LoadPlayer();
  CreateBulletEmitter();
  CARDOBJECTS::MakePowerUpMaterial();
  CARDOBJECTS::MakeBonusCards(GetScene(2), world.bonusCards);
  CARDOBJECTS::MakeHandCards(GetScene(1), hand);
  PLAYER::Get().cards = &CARDINPUT::Get();
  return true;
}

bool NIVRAGAME::OnEnd()
{
  return MOPRA::APPLICATION::OnEnd();
}

bool NIVRAGAME::Frame()
{
  if (mainScene && mainScene->GetRenderer())
    mainScene->GetRenderer()->Clear();
  if (!IsRunning())
  {
    SetExitKind(GRPAPPLICATION_EXIT_FINISHED);
    return false;
  }
  GAMEERRORLINE error;
  RenderScenes();
  for (GRPWIDGETPASS* pass : {intro.GetPass(), widgetPass})
  {
    std::string line = UnbuiltPage(pass, error.Caught() ? error.GetReason() : std::string());
    if (!line.empty())
      return Fail(line);
  }
  Present();
  return true;
}

std::string NIVRAGAME::UnbuiltPage(GRPWIDGETPASS* pass, const std::string& reason)
{
  if (!pass || !pass->IsEnabled() || !pass->IsInitialised())
    return std::string();
  for (const auto& entry : pass->GetPages())
    if (!entry.second->IsLoaded())
      return GAMEFILES::Line("graphics", entry.second->GetFileName()->ConvertToStdString(),
                             reason.empty() ? "no memory to build the page" : reason);
  return std::string();
}

bool NIVRAGAME::IsRunning()
{
  if (GAMEINPUT::IsDown(keyboard, INPBUTTON::ESCAPE) || assetsMissing)
    return false;
  switch (state)
  {
  case NIVRAGAME_STATE_SETUP:
    LoadAssets();
    state = NIVRAGAME_STATE_INTRO;
    return !assetsMissing;
  case NIVRAGAME_STATE_INTRO:
    introScene.Update();
    return true;
  case NIVRAGAME_STATE_START:
    StartRound();
    if (!scenes.empty())
      scenes[0]->SetCurrentCamera(GetFirstCamera(scenes[0]));
    DrawFirstFrame();
    state = NIVRAGAME_STATE_PLAYING;
    return true;
  case NIVRAGAME_STATE_PLAYING:
    return UpdateGameFrame();
  case NIVRAGAME_STATE_LOST:
    SwitchPage(PAGE_GAME_OVER);
    return true;
  case NIVRAGAME_STATE_WON:
    SwitchPage(PAGE_VICTORY);
    return true;
  case NIVRAGAME_STATE_QUIT:
    return false;
  default:
    return true;
  }
}

bool NIVRAGAME::OnEvent(int event, GRPSUBJECT* subject)
{
  if (event == EVENT_INTRO_FINISHED)
  {
    introScene.SetVisible(false);
    state = NIVRAGAME_STATE_START;
  }
  if (event != EVENT_WIDGET_CLICK)
    return true;
  GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
  if (!widget)
    return true;
  std::string name = widget->GetName()->ConvertToStdString();
  if (name == "newgame")
  {
    state = NIVRAGAME_STATE_START;
    GRPWIDGETPAGE* page = widget->GetPage();
    if (page && page->GetPass())
      page->GetPass()->SetEnabled(false);
  }
  if (name == "exit")
    state = NIVRAGAME_STATE_QUIT;
  return true;
}

//--- the round

void NIVRAGAME::BuildSpawnDeck()
{
  spawnDeck.Build(GAMEWORLD::Get().droppedCards, clock->Now(), *random);
}

CARD NIVRAGAME::DrawSpawnCard()
{
  return spawnDeck.Draw();
}

void NIVRAGAME::StartRound()
{
  MOPRA::SCENE* arena = GetScene(0);
  if (arena)
  {
    arena->GetGrid()->SetVisible(true);
    arena->GetGrid()->SetTexture("tile_nivra.png");
    MOPRA::CAMERA* camera = arena->SetCurrentCamera(GetFirstCamera(arena));
    if (camera)
    {
      camera->SetAngles(-60.0f, -30.0f, 0.0f);
      camera->SetPosition(-1.0f, 1.0f, 1.0f);
      camera->SetDistance(10.0f);
    }
  }
  if (widgetPass)
    widgetPass->SetEnabled(true);
  SwitchPage(PAGE_HUD);
  PLAYER::Get().HoldFireUntilRelease();
  roundStart = clock->Now();
}

int NIVRAGAME::ReadRoundClock()
{
  return (int)GAMECLOCK::Seconds(roundStart, clock->Now());
}

void NIVRAGAME::UpdateHud()
{
  elapsedSeconds = ReadRoundClock();
  int left = ROUNDCLOCK::GetSecondsLeft(elapsedSeconds);
  if (left <= 0)
    Victory();
  hand.Evaluate();
  if (widgetPass)
    HUD::Write(widgetPass->GetCurrentPage(), PLAYER::Get(), hand, left);
}

void NIVRAGAME::SwitchPage(int id)
{
  if (widgetPass)
    widgetPass->SwitchToPage(id);
}

void NIVRAGAME::DrawScenes()
{
  for (MOPRA::SCENE* scene : scenes)
  {
    if (context)
      GRPGL::Clear(CLEAR_DEPTH);
    scene->Update();
  }
}

// The arena's first draw uploads its pictures and models and may take
// seconds: the round's clock and its spawns start once it is drawn.
void NIVRAGAME::DrawFirstFrame()
{
  FollowPlayer();
  DrawScenes();
  roundStart = clock->Now();
  roundFresh = true;
}

bool NIVRAGAME::UpdateGameFrame()
{
  // The frame that first drew the arena is not the round's time.
  if (roundFresh)
  {
    long long sinceStart = GAMECLOCK::Milliseconds(roundStart, clock->Now());
    if (sinceStart < lastFrameTime)
      lastFrameTime = (int32_t)std::max(sinceStart, 0LL);
    roundFresh = false;
  }
  float frameMs = (float)lastFrameTime;
  Tick(frameMs);
  PLAYER::Get().Regenerate(frameMs);
  ReportBulletHits();
  int alt = GAMEINPUT::GetState(keyboard, INPBUTTON::ALT_LEFT);
  bool altDown = alt == INPBUTTON_STATE_PRESSED || alt == INPBUTTON_STATE_HELD;
  if (altDown && !steering)
    CAMERAKEYS::Start(mouse);
  steering = altDown;
  if (alt == INPBUTTON_STATE_HELD)
    HandleCameraKeys();
  FollowPlayer();
  DrawScenes();
  CARDOBJECTS::Turn(hand, GAMEWORLD::Get().bonusCards);
  return true;
}

bool NIVRAGAME::Tick(float frameMs)
{
  int strength = GAMEWORLD::Get().spawnPace.Step(elapsedSeconds, frameMs);
  if (strength > 0)
    SpawnEnemy(strength);
  PLAYER::Get().Update(mouse, keyboard);
  // By index: a spawn appends to the array.
  std::vector<ENEMY>& enemies = GAMEWORLD::Get().enemies;
  for (size_t i = 0; i < enemies.size(); i++)
    enemies[i].Update(frameMs);
  UpdateHud();
  return true;
}

// A soldier dies from any hit; one already hit is left alone.
bool NIVRAGAME::HitEnemy(MOPRA::OBJECT* object)
{
  PLAYER& player = PLAYER::Get();
  for (ENEMY& enemy : GAMEWORLD::Get().enemies)
  {
    if (!object || enemy.object != object)
      continue;
    int suit = enemy.card.suit >= 0 && enemy.card.suit < 4 ? enemy.card.suit : 0;
    if (!enemy.TakeHit(player.damage * player.suitMultiplier[suit]))
      continue;
    object->GetRootNode()->Move(0.0f, -0.2f, 0.0f);
    object->SetPickMask(0);
  }
  return true;
}

// The arena's camera: drawing the card scenes leaves theirs current.
void NIVRAGAME::HandleCameraKeys()
{
  CAMERAKEYS::Apply(GetFirstCamera(GetScene(0)), keyboard, mouse, (float)lastFrameTime);
}

//--- level-up cards

int NIVRAGAME::RollLevelUpBonus(const BONUSCARD& card)
{
  return BONUSCARD::RollKind(card.index, random->Next() % 4);
}

void NIVRAGAME::LevelUp(bool on)
{
  GAMEWORLD& world = GAMEWORLD::Get();
  world.bonusMode = on;
  for (BONUSCARD& card : world.bonusCards)
  {
    card.shown = on;
    card.selected = false;
    if (on)
      card.kind = RollLevelUpBonus(card);
    if (!card.object)
      continue;
    card.object->SetVisible(on);
    if (card.object->GetParts()->GetSize() > 0)
      card.object->GetParts()->Get(0)->SetVisible(on);
    card.object->GetRootNode()->SetRotation(0.0f, 0.0f, 0.0f);
  }
}

//--- end of the round

void NIVRAGAME::Victory()
{
  if (context)
    GRPGL::Clear(CLEAR_SCREEN);
  state = NIVRAGAME_STATE_WON;
}

void NIVRAGAME::GameOver()
{
  if (failSound)
    MOPRA::FACTORY::GetInstance()->GetSoundFactory()->PlaySound(failSound);
  state = NIVRAGAME_STATE_LOST;
}
