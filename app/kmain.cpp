/*
 * Drives the process through whole runs: RunCycle repeats Init, Run and End while a run ends with
 * the restart kind. Init and Step wrap their work so that refused memory becomes an exit kind
 * instead of an escaping exception. The application holds the exit kind during a run; End copies
 * it into this object before the application is deleted, and RunCycle derives the process result
 * from that copy.
 */
#include "app/kmain.h"

#include <cstdio> // fprintf
#include <new>    // std::bad_alloc

#include "app/grpapplication.h"
#include "app/mopraapplication.h"
#include "platform/inpmanager.h"
#include "platform/moprafactory.h"
#include "platform/mopralog.h"
#include "platform/pathmanager.h"

namespace
{
// Indexed by exit kind, so the order must follow the constants 0 to 6. A new kind needs a line
// here and a wider bound in GetClosingMessage.
const char* const closingMessages[] = {
  "Application Closed : No information provided",
  "Application Closed due to application critical error",
  "Application Closed after finishing execution",
  "Application Closed by User Request",
  "Application Closed due to SO Shutdown",
  "Application Closed by Version Updater",
  "Application Closed due to Restart",
};
} // namespace

int KMAIN::RunCycle()
{
  bool started = false;
  while (Init())
  {
    started = true;
    Run();
    End();
    if (GetExitKind() != GRPAPPLICATION_EXIT_RESTART)
      break;
    // Cleared so that a restart whose Init fails gives the result 1.
    started = false;
  }
  if (!started)
    return 1;
  int kind = GetExitKind();
  return (kind == GRPAPPLICATION_EXIT_FINISHED || kind == GRPAPPLICATION_EXIT_USER) ? 0 : 1;
}

bool KMAIN::Init()
{
  try
  {
    return Start();
  }
  catch (const std::bad_alloc&)
  {
    return NoMemory();
  }
}

void KMAIN::ReportNoMemory()
{
  fprintf(stderr, "not enough memory: the program cannot go on\n");
}

bool KMAIN::NoMemory()
{
  ReportNoMemory();
  // The pointer is still null if memory ran out while the application was being made.
  if (application)
    application->SetExitKind(GRPAPPLICATION_EXIT_ERROR);
  return false;
}

bool KMAIN::Start()
{
  exitKind = 0;
  GRPAPPLICATION::RegisterMakers();
  // The log exists from the start, so that the lines of the window, the
  // context and the readers (which log through the foundation's sink) reach it.
  MOPRA::LOG::GetInstance();
  GetArgumentCount();
  application = MOPRA::APPLICATION::GetInstance();
  if (!application)
    return false;
  if (application->Init())
    return true;
  MOPRA::LOG::GetInstance()->LogWide("KMAIN::Init", 4, u"Application Init failed!");
  application->SetExitKind(GRPAPPLICATION_EXIT_ERROR);
  return false;
}

bool KMAIN::Run()
{
  MOPRA::LOG::GetInstance()->Log("KMAIN::Run", 1, "Start run");
  while (Step())
  {
  }
  MOPRA::LOG::GetInstance()->Log("KMAIN::Run", 1, "End run");
  return true;
}

bool KMAIN::Step()
{
  try
  {
    return Frame();
  }
  catch (const std::bad_alloc&)
  {
    return NoMemory();
  }
}

bool KMAIN::Frame()
{
  return application && application->Update();
}

bool KMAIN::End()
{
  MOPRA::LOG::GetInstance()->LogWide("KMAIN::End", 0, u"Main end");
  if (application)
  {
    exitKind = application->GetExitKind();
    application->End();
  }
  MOPRA::APPLICATION::DelInstance();
  application = nullptr;
  INPMANAGER::DelInstance();
  // Written before the log is deleted; unlike the application's own table, this one also has texts
  // for kinds 5 and 6.
  if (const char* message = GetClosingMessage(exitKind))
    MOPRA::LOG::GetInstance()->WriteLine(4, message, "KMAIN::End");
  MOPRA::LOG::DelInstance();
  MOPRA::FACTORY::DelInstance();
  PATHMANAGER::DelInstance();
  if (exitKind == GRPAPPLICATION_EXIT_SHUTDOWN)
    return ShutdownOS(shutdownKind);
  return true;
}

int KMAIN::DropFiles(const std::vector<std::string>& files)
{
  if (application)
    application->OnDropFiles(files);
  return (int)files.size();
}

bool KMAIN::Restart()
{
  if (application)
    application->SetExitKind(GRPAPPLICATION_EXIT_RESTART);
  return true;
}

void KMAIN::TakeQuitCode(uint32_t code)
{
  // The code 0x00020004 gives exit kind 4 and shutdown kind 2. If the application had already
  // recorded a kind, End puts that one back into exitKind.
  exitKind = GetExitKindOfQuitCode(code);
  shutdownKind = GetShutdownKindOfQuitCode(code);
  if (application)
    application->SetExitKind(exitKind);
}

const char* KMAIN::GetClosingMessage(int kind)
{
  if (kind < 0 || kind > GRPAPPLICATION_EXIT_RESTART)
    return nullptr;
  return closingMessages[kind];
}
