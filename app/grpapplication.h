#ifndef MOPRA_APP_GRPAPPLICATION_H
#define MOPRA_APP_GRPAPPLICATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "platform/grpconfig.h"
#include "platform/grpsettings.h"

class GRPCONTEXT;
class GRPLOADERINTERFACE;
class GRPRENDERER;
class GRPSCENE;
class GRPSCREEN;
class GRPSUBJECT;
class INPDEVICE;
namespace MOPRA { class TIMER; }

// Closing reasons of a run; the first one recorded wins.
const int GRPAPPLICATION_EXIT_NONE = 0;
const int GRPAPPLICATION_EXIT_ERROR = 1;
const int GRPAPPLICATION_EXIT_FINISHED = 2;
const int GRPAPPLICATION_EXIT_USER = 3;
const int GRPAPPLICATION_EXIT_SHUTDOWN = 4;
const int GRPAPPLICATION_EXIT_UPDATER = 5;
const int GRPAPPLICATION_EXIT_RESTART = 6;

// Start-up switches.
const int GRPAPPLICATION_FLAG_INPUT = 0x04;    // keyboard and mouse
const int GRPAPPLICATION_FLAG_SCREEN = 0x10;   // window, OpenGL context and main renderer
const int GRPAPPLICATION_FLAG_SETTINGS = 0x40; // read the settings file

// Per-frame states.
const int GRPAPPLICATION_STATE_WAITWINDOW = 1; // frame steps only answer true
const int GRPAPPLICATION_STATE_NORENDERER = 2; // frame steps only ask IsRunning
const int GRPAPPLICATION_STATE_START = 3;      // the next frame step runs Start
const int GRPAPPLICATION_STATE_RUNNING = 4;    // every frame step polls input and draws

// The value texts of check boxes.
extern const GRPSTRING GRPAPPLICATION_FALSE;
extern const GRPSTRING GRPAPPLICATION_TRUE;

// Base class of every application: owns the window, the OpenGL context, the
// main renderer with its scene "MainScene", the keyboard and mouse (through
// the input manager), the settings reader and a frame timer. Init runs the
// start-up steps chosen by the flags, Update is the per-frame state machine,
// End closes everything. Subclasses change single steps through the hooks.
//
// Sections: start-up, frame, closing, hooks.
class GRPAPPLICATION : public GRPOBSERVER
{
public:
  // Registers the graphics back end and the animation player with the
  // platform's factories; first thing, before any graphics object is made.
  static void RegisterMakers();

  GRPAPPLICATION();
  ~GRPAPPLICATION() override;

  bool Notify(int event, GRPSUBJECT* subject) override;

  //--- frame
  virtual bool Update();
  virtual bool UpdateStatistics();
  virtual bool UserHook5() { return true; }
  virtual bool InitInput();
  // UTF-8 paths, in drop order.
  virtual int OnDropFiles(const std::vector<std::string>& files) { return 0; }

  //--- start-up and closing
  virtual bool Init();
  virtual bool End();
  virtual bool Frame();
  virtual void RenderScenes();
  virtual bool Present();
  virtual bool Start();
  virtual bool OnLoaderEvent() { return OnLoaderFinished(); }
  virtual bool CreateMainRenderer();
  virtual bool DeleteMainRenderer();
  virtual bool WindowCreated();
  virtual bool InitMainScreen();
  virtual bool ClearScenes();
  virtual bool DeleteScreen();
  virtual bool InitResourcePaths();
  // The loading screen for the list file of the "fonts" folder; false and
  // none when memory is refused (one line).
  virtual bool CreateLoader(const char16_t* listFile, const char16_t* pictureName, const char16_t* programName);
  virtual bool LoadConfigurationFromFile();
  virtual bool SetVersion(int major, int minor, int revision);
  virtual std::string GetVersionString();
  // The text is written as it is (never read as a format).
  virtual bool Log(int level, const char16_t* text);

  //--- hooks (the base answers true)
  virtual bool UserHook27() { return true; }
  virtual bool UserHook28() { return true; }
  virtual bool OnWindowCreated() { return true; }
  virtual bool UserHook30() { return true; }
  virtual bool InitDefaults() { return true; }
  virtual bool OnStart() { return true; }
  virtual bool OnEnd() { return true; }
  virtual bool OnEnded() { return true; }
  virtual bool OnStarted() { return true; }
  virtual bool IsRunning() { return true; }
  virtual bool UserHook37() { return true; }
  virtual bool UserHook38() { return true; }
  virtual bool UserHook39() { return true; }
  virtual bool UserHook40() { return true; }
  virtual bool UserHook41() { return true; }
  virtual bool UserHook42() { return true; }
  virtual bool UserHook43() { return true; }
  virtual bool UserHook44() { return true; }
  virtual bool OnChar(uint32_t character) { return true; }
  virtual bool OnLoaderFinished() { return true; }
  virtual bool OnLoadFailed(GRPSUBJECT* subject) { return true; }
  virtual bool OnEvent(int event, GRPSUBJECT* subject) { return true; }
  virtual bool UserHook49() { return true; }
  virtual bool OnConfigurationLoaded() { return true; }
  // A value of the settings file the record cannot take, or a window size
  // or place the desktop cannot show; its default is used. Logs the reason.
  virtual void OnSettingRefused(const std::string& reason);
  virtual bool UserHook51(int a, int b) { return true; }
  virtual bool UserHook52() { return true; }
  virtual bool WriteCrashLog();

  //--- state
  // Stores the kind only while none is recorded; returns its argument.
  int SetExitKind(int kind);
  int GetExitKind() const { return exitKind; }
  int GetState() const { return state; }
  int GetFlags() const { return flags; }
  void SetFlags(int value) { flags = value; }
  void SetTitle(const char16_t* text) { title = text; }
  const GRPSTRING& GetTitle() const { return title; }
  void SetSettingsFileName(const char16_t* text) { settingsFileName = text; }
  const GRPSTRING& GetSettingsFileName() const { return settingsFileName; }
  GRPCONFIG* GetSettings() { return &settings; }
  GRPSCREEN* GetScreen() const { return screen; }
  GRPCONTEXT* GetContext() const { return context; }
  GRPRENDERER* GetMainRenderer() const { return mainRenderer; }
  GRPSCENE* GetMainScene() const { return mainScene; }
  INPDEVICE* GetKeyboard() const { return keyboard; }
  INPDEVICE* GetMouse() const { return mouse; }
  int GetUserValue() const { return userValue; }
  void SetUserValue(int value) { userValue = value; }
  int GetFrameCount() const { return frameCount; }
  int GetLastFrameTime() const { return lastFrameTime; }

protected:
  // The build date and time of the engine ("Jul 25 2025", "04:29:00").
  static const char* GetBuildDateText();
  static const char* GetBuildTimeText();

  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
  GRPRENDERER* mainRenderer = nullptr;
  GRPSCENE* mainScene = nullptr; // owned by the renderer
  INPDEVICE* keyboard = nullptr; // owned by the input manager
  INPDEVICE* mouse = nullptr;
  GRPLOADERINTERFACE* loader = nullptr;
  int32_t userValue = 0;
  GRPSTRING title;
  int32_t versionMajor = 0;
  int32_t versionMinor = 0;
  int32_t versionRevision = 0;
  int32_t state = GRPAPPLICATION_STATE_START;
  int32_t exitKind = GRPAPPLICATION_EXIT_NONE;
  int32_t flags = 0x7C;
  GRPSTRING settingsFileName;
  // The window's size and place before the settings file was read.
  GRPSETTINGS windowDefaults;
  GRPCONFIG settings;
  MOPRA::TIMER* timer = nullptr;
  int32_t frameCount = 0;
  int32_t lastFrameTime = 0;

private:
  // CreateLoader's work; std::bad_alloc when memory is refused.
  bool MakeLoader(const char16_t* listFile, const char16_t* pictureName, const char16_t* programName);
};

#endif
