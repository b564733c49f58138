/*
 * Carries one application run from start-up to closing. Init sets paths and defaults, reads the
 * settings file and opens the window; WindowCreated then makes the renderer and the input devices
 * and moves the state on from waiting. Update turns the state into work: Start once, then Frame,
 * which draws, asks IsRunning and presents. The exit kind is the shared stop signal: once one is
 * recorded, the next Update answers false. End frees the window, context, renderer and loading
 * screen, while the destructor frees only the timer and the material library.
 */
#include "app/grpapplication.h"

#include <cstdio> // fopen for the crash report

#include "entity/moprascreensize.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpdebugger.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpcontext.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpprofiler.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "images/grpimagemanager.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "import/grploader.h"
#include "import/grploaderinterface.h"
#include "import/grploaderpass.h"
#include "media/grpvideopass.h"
#include "media/sndwindowsfactory.h"
#include "media/videowindowsfactory.h"
#include "platform/grpsettings.h"
#include "platform/grpwindowfit.h"
#include "platform/inpdevice.h"
#include "platform/inpfactory.h"
#include "platform/inpmanager.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/pathmanager.h"
#include "platform/sndregistry.h"
#include "ui/grpconsole.h"
#include "ui/grpwidgetpass.h"

const GRPSTRING GRPAPPLICATION_FALSE("false");
const GRPSTRING GRPAPPLICATION_TRUE("true");

namespace
{
// Events and subject types routed to the hooks.
const int EVENT_LOADFAILED = 12;
const int EVENT_LOADED = 20;
const int EVENT_LOADERFINISHED = 31;
const int SUBJECT_TYPE_FILE3D = 34;
const int SUBJECT_TYPE_LOADER = 35;

// Colour, depth and stencil.
const uint32_t CLEAR_ALL = 0x4500;

// The version text, made once per process.
std::string versionText;
bool versionMade = false;

void LogWide(const char* source, int level, const char16_t* text)
{
  MOPRA::LOG::GetInstance()->LogWide(source, level, u"%ls", text);
}
} // namespace

//--- construction

void GRPAPPLICATION::RegisterMakers()
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  MOPRA::FACTORY::SetSoundMaker(SNDWINDOWSFACTORY::Make);
  MOPRA::FACTORY::SetVideoMaker(VIDEOWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  GRPLOADERPASS::Register();
  GRPFILE3DFBX::Register();
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  GRPMODELFBX::Register();
  GRPTEXTELEMENT::Register();
  GRPDEBUGGER::Register();
  GRPPASSMANAGER::RegisterType("widget", GRPWIDGETPASS::Make);
  GRPPASSMANAGER::RegisterType("console", GRPCONSOLE::Make);
  GRPPASSMANAGER::RegisterType("video", GRPVIDEOPASS::Make);
  GRPSCREEN::AddSizeFollower(MOPRA::FollowScreenSize);
}

GRPAPPLICATION::GRPAPPLICATION() : title("unnamed")
{
  RegisterMakers();
  GRPSETTINGS& record = GRPSETTINGS::Get();
  // Fallback window values for an application whose InitDefaults sets none. A subclass's hook
  // cannot run from this constructor, so its values arrive later, in Init.
  record.resolutionX = 960;
  record.resolutionY = 540;
  record.positionX = 0;
  record.positionY = 0;
  timer = MOPRA::FACTORY::GetInstance()->CreateTimer();
}

GRPAPPLICATION::~GRPAPPLICATION()
{
  delete timer;
  timer = nullptr;
  GRPMATERIALLIBRARY::DelInstance();
}

int GRPAPPLICATION::SetExitKind(int kind)
{
  // A user's close (3) followed by a frame that finishes the run (2) leaves 3 recorded.
  if (exitKind == GRPAPPLICATION_EXIT_NONE)
    exitKind = kind;
  return kind;
}

//--- start-up

bool GRPAPPLICATION::Init()
{
  if (!InitResourcePaths())
    return false;
  // The defaults come before the settings file, because the hook may set the file's name and the
  // values that the file then replaces.
  if (!InitDefaults())
    return false;
  // What the settings file replaces: the window's size and place fall back
  // to these.
  windowDefaults = GRPSETTINGS::Get();
  if ((flags & GRPAPPLICATION_FLAG_SETTINGS) && !LoadConfigurationFromFile())
    return false;
  // Set before InitMainScreen, because WindowCreated inside it moves the state on to START.
  // Assigned afterwards, this would put the run back to waiting and Update would not call Start.
  state = (flags & GRPAPPLICATION_FLAG_SCREEN) ? GRPAPPLICATION_STATE_WAITWINDOW : GRPAPPLICATION_STATE_START;
  if ((flags & GRPAPPLICATION_FLAG_SCREEN) && !InitMainScreen())
    return false;
  // With a window, input waits for WindowCreated, as the devices are created with the screen;
  // without one they are made here, with a null screen.
  if (!(flags & GRPAPPLICATION_FLAG_SCREEN) && (flags & GRPAPPLICATION_FLAG_INPUT) && !InitInput())
    return false;
  LogWide("GRPAPPLICATION::Init", 0, u"Graphics initialized");
  return true;
}

bool GRPAPPLICATION::InitResourcePaths()
{
  GRPSTRING base = MOPRA::FACTORY::GetInstance()->GetSystem()->GetCurrentFolder();
  base.Add(u"/resources");
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(base.Get());
  paths->AddPath(u"graphics");
  paths->AddPath(u"sounds");
  paths->AddPath(u"fonts");
  paths->AddPath(u"video");
  GRPMATERIALLIBRARY::GetInstance()->SetPath(paths->GetPath(u"graphics"));
  return true;
}

bool GRPAPPLICATION::LoadConfigurationFromFile()
{
  // An empty name means that no settings file is wanted: the defaults stand and
  // OnConfigurationLoaded is not called. A name that cannot be loaded, in contrast, makes Init
  // fail.
  if (!settingsFileName.GetSize())
    return true;
  if (!settings.Load(settingsFileName.Get()))
  {
    MOPRA::LOG::GetInstance()->LogWide("GRPAPPLICATION::LoadConfigurationFromFile", 4,
                                       u"Unable to open config file: %ls", settingsFileName.Get());
    return false;
  }
  for (const std::string& reason : settings.GetRefusals())
    OnSettingRefused(reason);
  GRPSETTINGS& record = GRPSETTINGS::Get();
  // The record holds the volume as a percentage, the factory takes a fraction: 80 becomes 0.8.
  GRPAPPLICATION_SOUNDENABLED = record.soundActive;
  // The sound manager (the device) is made when first used, after the window.
  if (GRPAPPLICATION_SOUNDENABLED)
    MOPRA::FACTORY::GetInstance()->SetSoundVolume(record.generalVolume / 100.0f);
  // Derived from the detail level, whatever lighting held before: 0 turns it off, 1 or more turns
  // it on.
  record.lighting = record.lightningDetail > 0;
  return OnConfigurationLoaded();
}

bool GRPAPPLICATION::InitMainScreen()
{
  const char* source = "GRPAPPLICATION::InitMainScreen";
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  screen = factory ? factory->CreateScreen() : nullptr;
  if (!screen)
  {
    LogWide(source, 4, u"Could not initialize the screen ...");
    return false;
  }
  context = factory->CreateContext();
  if (!context)
  {
    LogWide(source, 4, u"Could not initialize the Graphics Context ...");
    return false;
  }
  screen->SetTitle(title);
  GRPSETTINGS& record = GRPSETTINGS::Get();
  for (const std::string& reason :
       GRPWINDOWFIT::Fit(record, windowDefaults, screen->GetDesktopWidth(), screen->GetDesktopHeight()))
    OnSettingRefused(reason);
  screen->SetFullScreen(!record.windowed);
  if (!screen->IsFullScreen())
  {
    screen->SetWidth(record.resolutionX);
    screen->SetHeight(record.resolutionY);
    screen->SetPosition(record.positionX, record.positionY);
  }
  screen->Show(record.visible);
  context->SetScreen(screen);
  context->SetMultisampling(record.multisampling);
  if (!context->Create(0))
  {
    LogWide(source, 4, u"Create main context failed!");
    return false;
  }
  MOPRA::LOG::GetInstance()->Log(source, 0, "%s ScreenX %d ScreenY %d",
                                 screen->IsFullScreen() ? "FULLSCREEN" : "WINDOWED", screen->GetWidth(),
                                 screen->GetHeight());
  // Read back from the screen, because in full screen the record's resolution was not applied to
  // it.
  MOPRA::SCREENWIDTH = screen->GetWidth();
  MOPRA::SCREENHEIGHT = screen->GetHeight();
  return WindowCreated();
}

bool GRPAPPLICATION::WindowCreated()
{
  const char* source = "GRPAPPLICATION::WindowCreated";
  LogWide(source, 4, u"Create main renderer...");
  if (!CreateMainRenderer())
  {
    LogWide(source, 4, u"Create main renderer failed!");
    return false;
  }
  if ((flags & GRPAPPLICATION_FLAG_INPUT) && !InitInput())
  {
    LogWide(source, 4, u"Init input failed!");
    return false;
  }
  // From here Update may call Start. The hook below already finds the renderer, the main scene and
  // the devices that could be made.
  state = GRPAPPLICATION_STATE_START;
  LogWide(source, 4, u"Main renderer created");
  return OnWindowCreated();
}

bool GRPAPPLICATION::CreateMainRenderer()
{
  // Lets the method be called again: the old renderer and builder go first, and the members stay
  // null if creation then fails.
  DeleteMainRenderer();
  // The builder lives as long as the main renderer.
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (builder)
    builder->Init();
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPRENDERER* renderer = factory ? factory->CreateRenderer(screen, context) : nullptr;
  if (!renderer)
    return false;
  GRPSCENE* scene = renderer->CreateScene();
  if (!scene)
  {
    delete renderer;
    return false;
  }
  // Stored before Init, so that a renderer whose Init fails can still be reached and deleted by
  // DeleteMainRenderer or End.
  mainRenderer = renderer;
  mainScene = scene;
  scene->SetName(u"MainScene");
  renderer->SetScreen(screen);
  renderer->AddScene(scene);
  return renderer->Init();
}

bool GRPAPPLICATION::DeleteMainRenderer()
{
  delete mainRenderer;
  // The builder goes with the main renderer, and with it the object library.
  GRPOBJECTBUILDER::DelInstance();
  mainRenderer = nullptr;
  mainScene = nullptr;
  return true;
}

bool GRPAPPLICATION::InitInput()
{
  INPMANAGER* manager = INPMANAGER::GetInstance();
  INPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetInputFactory();
  // A device the manager already holds is reused, so a second call adds no duplicate. The method
  // answers true even when no device could be made; the member is then null and its users must
  // check it.
  keyboard = manager->GetDevice(INPDEVICE_TYPE_KEYBOARD);
  if (!keyboard && factory)
  {
    keyboard = factory->CreateDevice(u"keyboard", screen);
    if (keyboard)
      manager->AddDevice(keyboard);
  }
  mouse = manager->GetDevice(INPDEVICE_TYPE_MOUSE);
  if (!mouse && factory)
  {
    mouse = factory->CreateDevice(u"mouse", screen);
    if (mouse)
      manager->AddDevice(mouse);
  }
  return true;
}

bool GRPAPPLICATION::CreateLoader(const char16_t* listFile, const char16_t* pictureName,
                                  const char16_t* programName)
{
  // Refused memory leaves no loading screen: false, one line.
  return KNOMEMORY::Run([&] { return MakeLoader(listFile, pictureName, programName); },
                        [&] {
                          // Memory may run out after MakeLoader stored the object, so a
                          // half-prepared one is deleted here. Before that point the member is
                          // null and the delete does nothing.
                          delete loader;
                          loader = nullptr;
                          KLOGSINK::Log("GRPAPPLICATION::CreateLoader", 4, "no memory for the loading screen");
                          return false;
                        });
}

bool GRPAPPLICATION::MakeLoader(const char16_t* listFile, const char16_t* pictureName,
                                const char16_t* programName)
{
  GRPSTRING path(PATHMANAGER::GetInstance()->GetPath(u"fonts"));
  path.Add(listFile);
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetInstance()->FindProgram(programName);
  // A loading screen made before is replaced.
  delete loader;
  // Cleared before the new: if that throws, CreateLoader deletes the member again, and a stale
  // pointer would be freed twice.
  loader = nullptr;
  loader = new GRPLOADERINTERFACE(mainScene, pictureName, program);
  loader->AddObserver(this);
  // When this or a later step answers false, the object stays in the member; the next CreateLoader
  // or End deletes it.
  if (!loader->Init())
    return false;
  if (!loader->AddFile(path.Get(), 1021))
    return false;
  if (!loader->GetLoader())
    return false;
  loader->GetLoader()->CreateTasks();
  return true;
}

//--- frame

bool GRPAPPLICATION::Update()
{
  // Tested before the state, so a kind recorded between frames, for example by a user's close,
  // stops the run without another frame.
  if (exitKind != GRPAPPLICATION_EXIT_NONE)
    return false;
  switch (state)
  {
  case GRPAPPLICATION_STATE_WAITWINDOW:
    return true;
  case GRPAPPLICATION_STATE_START:
    return Start();
  case GRPAPPLICATION_STATE_RUNNING:
    INPMANAGER::GetInstance()->Update();
    MOPRA::FACTORY::GetInstance()->GetSoundFactory()->Update();
    // Frame's answer can be dropped: when it ends the run it has recorded an exit kind, and the
    // next Update returns false.
    Frame();
    return true;
  default:
    if (IsRunning())
      return true;
    SetExitKind(GRPAPPLICATION_EXIT_FINISHED);
    return false;
  }
}

bool GRPAPPLICATION::Start()
{
  // A false answer ends the run without an exit kind. Unless the hook recorded one, KMAIN reads 0
  // and the process result is 1.
  if (!OnStart())
    return false;
  if (!mainRenderer)
  {
    state = GRPAPPLICATION_STATE_NORENDERER;
    return true;
  }
  mainRenderer->RefreshScenes();
  mainRenderer->SetClearMask(CLEAR_ALL);
  state = GRPAPPLICATION_STATE_RUNNING;
  return OnStarted();
}

bool GRPAPPLICATION::Frame()
{
  if (mainScene && mainScene->GetRenderer())
    mainScene->GetRenderer()->Clear();
  RenderScenes();
  // Asked after drawing and before presenting, so the last picture is drawn but neither shown nor
  // counted in frameCount.
  if (!IsRunning())
  {
    SetExitKind(GRPAPPLICATION_EXIT_FINISHED);
    return false;
  }
  Present();
  return true;
}

void GRPAPPLICATION::RenderScenes()
{
  if (mainScene && mainScene->GetRenderer())
    mainScene->GetRenderer()->Render();
}

bool GRPAPPLICATION::Present()
{
  // A failing step skips the rest, including the frame count and the timer reset, so the next
  // measured time spans both frames.
  if (screen && !screen->Update())
    return false;
  if (context && !context->Update())
    return false;
  if (mainScene && mainScene->GetRenderer())
    mainScene->GetRenderer()->CaptureScreenshot();
  UpdateStatistics();
  return true;
}

bool GRPAPPLICATION::UpdateStatistics()
{
  GRPPROFILER::ShowStatistics();
  GRPPROFILER::BeginFrame();
  if (timer)
  {
    lastFrameTime = (int32_t)timer->GetElapsedMilliseconds();
    timer->Reset();
  }
  frameCount++;
  return true;
}

bool GRPAPPLICATION::Notify(int event, GRPSUBJECT* subject)
{
  // Event 31 ends here and does not reach OnEvent; the two cases below call their hook and then go
  // on to OnEvent as well. They test the subject for null before asking its type.
  if (event == EVENT_LOADERFINISHED)
    return OnLoaderFinished();
  if (event == EVENT_LOADED && subject && subject->GetSubjectType() == SUBJECT_TYPE_LOADER)
    OnLoaderFinished();
  if (event == EVENT_LOADFAILED && subject && subject->GetSubjectType() == SUBJECT_TYPE_FILE3D)
    OnLoadFailed(subject);
  return OnEvent(event, subject);
}

//--- closing

bool GRPAPPLICATION::ClearScenes()
{
  if (mainRenderer)
    mainRenderer->ClearScenes();
  return true;
}

bool GRPAPPLICATION::DeleteScreen()
{
  delete screen;
  screen = nullptr;
  delete context;
  context = nullptr;
  return true;
}

bool GRPAPPLICATION::End()
{
  const char* source = "GRPAPPLICATION::End";
  LogWide(source, 0, u"Closing the application ...");
  // The hook runs while window, context and renderer still exist, so that subclasses can release
  // their graphics objects in it.
  OnEnd();
  SNDREGISTRY::DelInstance();
  GRPIMAGEMANAGER::DelInstance();
  // The loading screen refers to the main scene: it goes before the renderer
  // that owns the scene.
  delete loader;
  loader = nullptr;
  delete mainRenderer;
  mainRenderer = nullptr;
  delete screen;
  screen = nullptr;
  delete context;
  context = nullptr;
  static const char16_t* const reasons[] = {
    u"No information provided.", u"Application closed by a serious error.", u"Completed application.",
    u"Application closed by user.", u"Application closed by S.O. shutdown.",
  };
  // The table ends at kind 4 (shutdown). Kinds 5 (updater) and 6 (restart) would read past it, so
  // they write no line here.
  if (exitKind >= 0 && exitKind <= GRPAPPLICATION_EXIT_SHUTDOWN)
    LogWide(source, 0, reasons[exitKind]);
  return OnEnded();
}

//--- texts

bool GRPAPPLICATION::SetVersion(int major, int minor, int revision)
{
  versionMajor = major;
  versionMinor = minor;
  versionRevision = revision;
  return true;
}

const char* GRPAPPLICATION::GetBuildDateText()
{
  // The compiler fills this in when it compiles this source file; a build that recompiles only
  // other files keeps the earlier date.
  return __DATE__;
}

const char* GRPAPPLICATION::GetBuildTimeText()
{
  return __TIME__;
}

std::string GRPAPPLICATION::GetVersionString()
{
  if (!versionMade)
  {
    // Title "Mopra Engine" with version 1, 0, 0 gives "Mopra Engine 1.0.0 Jul 25 2025 04:29:00".
    // The text is kept, so title and version must be set before the first call.
    versionText = title.ConvertToStdString();
    versionText += " " + std::to_string(versionMajor) + "." + std::to_string(versionMinor) + "." +
                   std::to_string(versionRevision);
    versionText += std::string(" ") + GetBuildDateText() + " " + GetBuildTimeText();
    versionMade = true;
  }
  return versionText;
}

bool GRPAPPLICATION::Log(int level, const char16_t* text)
{
  LogWide("GRPAPPLICATION::Log", level, text ? text : u"");
  return true;
}

bool GRPAPPLICATION::WriteCrashLog()
{
  GRPSTRING base(PATHMANAGER::GetInstance()->GetBasePath());
  std::string path = base.ConvertToStdString() + "/krash.log";
  // An existing log is overwritten. If the file cannot be opened, nothing is written and the
  // answer is still true.
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file)
    return true;
  // Large enough for the longest line: three numbers of up to 11 characters, the date (11) and the
  // time (8) make 70 characters with the fixed text.
  char line[128];
  std::snprintf(line, sizeof(line), "Mopra Engine %d.%d.%d %s %s\n", versionMajor, versionMinor, versionRevision,
                GetBuildDateText(), GetBuildTimeText());
  std::fputs(line, file);
  std::fclose(file);
  return true;
}

void GRPAPPLICATION::OnSettingRefused(const std::string& reason)
{
  MOPRA::LOG::GetInstance()->Log("GRPAPPLICATION::OnSettingRefused", 4, "%s: %s",
                                 settingsFileName.ConvertToStdString().c_str(), reason.c_str());
}
