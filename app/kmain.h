#ifndef MOPRA_APP_KMAIN_H
#define MOPRA_APP_KMAIN_H

#include <cstdint>
#include <string>
#include <vector>

class GRPAPPLICATION;

// The main cycle of the process: Init, Run (frames until a frame step
// answers false), End, repeated while a run ends with exit kind 6 (restart).
class KMAIN
{
public:
  KMAIN() = default;
  KMAIN(const KMAIN&) = delete;
  KMAIN& operator=(const KMAIN&) = delete;
  virtual ~KMAIN() = default;

  // Runs the cycle; the process result: 0 when the last run ended normally
  // (exit kinds 2 finished and 3 user), 1 otherwise (also for a failed start).
  int RunCycle();

  // Memory refused in the start or a frame step (std::bad_alloc) ends the
  // run: one line on standard error (ReportNoMemory), exit kind 1.
  virtual bool Init();
  virtual bool Run();
  // One frame step as Run takes it: Frame, memory refused ending the run.
  bool Step();
  // The line of refused memory, on standard error (the log may be off).
  static void ReportNoMemory();
  virtual bool Frame();
  virtual bool End();
  virtual int GetArgumentCount() { return 0; }
  virtual bool ShutdownOS(int shutdownKind) = 0;
  // Hands the dropped files (UTF-8 paths in drop order) to the application;
  // returns their number.
  virtual int DropFiles(const std::vector<std::string>& files);
  virtual bool Restart();
  virtual int GetExitKind() const { return exitKind; }
  virtual GRPAPPLICATION* GetApplication() const { return application; }

  // A quit code: exit kind in bits 0-3, shutdown kind in bits 16-31.
  static int GetExitKindOfQuitCode(uint32_t code) { return (int)(code & 0xF); }
  static int GetShutdownKindOfQuitCode(uint32_t code) { return (int)(code >> 16); }
  // Stores the quit code's kinds and records its exit kind in the application.
  void TakeQuitCode(uint32_t code);
  int GetShutdownKind() const { return shutdownKind; }
  // The closing message of an exit kind, null for a kind without one.
  static const char* GetClosingMessage(int exitKind);

protected:
  // Init's steps; std::bad_alloc passes through.
  bool Start();
  // ReportNoMemory; the run's exit kind 1; false.
  bool NoMemory();

  GRPAPPLICATION* application = nullptr; // owned by the application singleton
  int32_t exitKind = 0;
  int32_t shutdownKind = 0;
};

#endif
