#ifndef MOPRA_APP_WINDOWS_KWINDOWSMAIN_H
#define MOPRA_APP_WINDOWS_KWINDOWSMAIN_H

#include "app/kmain.h"

// The platform's main cycle: its frame step drains the message queue before
// the application's step.
class KWINDOWSMAIN : public KMAIN
{
public:
  KWINDOWSMAIN(int argumentCount = 0, char** arguments = nullptr);
  ~KWINDOWSMAIN() override;

  bool Frame() override;
  int GetArgumentCount() override { return argumentCount; }
  // The machine is never shut down, rebooted or logged off from here: the
  // request prints one line to standard error and answers false.
  bool ShutdownOS(int shutdownKind) override;

private:
  int argumentCount = 0;
};

#endif
