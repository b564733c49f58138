#ifndef MOPRA_APP_MOPRAAPPLICATION_H
#define MOPRA_APP_MOPRAAPPLICATION_H

#include "app/grpapplication.h"

// The game's factory hook: a new application for the run, or null. Defined
// by the game; the engine never names the game's class.
GRPAPPLICATION* CreateApplication();

namespace MOPRA
{
// The engine's ready-made application: engine defaults, quit on Escape, the
// main renderer's clear colour. Also the application singleton of a run.
class APPLICATION : public GRPAPPLICATION
{
public:
  APPLICATION();
  ~APPLICATION() override = default;

  // The run's application, asked of the game (CreateApplication) when none
  // exists; null stays null and is asked for again at the next call.
  static GRPAPPLICATION* GetInstance();
  // Deletes the application, then releases the engine's registries and
  // caches in their fixed order.
  static void DelInstance();

  bool OnWindowCreated() override;
  bool InitDefaults() override;
  bool OnStart() override;
  bool OnEnd() override;
  bool IsRunning() override;
  bool OnEvent(int event, GRPSUBJECT* subject) override;

  // Formats the message and drops it; false.
  virtual bool Message(int unused, const char16_t* format, ...);
  // The build date and time: "Jul 25 2025 04:30:41".
  virtual GRPSTRING GetBuildDate();

  bool GetVersionText(GRPSTRING& text);
  void GetRequiredGLVersion(int* major, int* minor);

private:
  static GRPAPPLICATION* instance;
};
} // namespace MOPRA

#endif
