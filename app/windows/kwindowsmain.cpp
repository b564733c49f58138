/*
 * Turns queued OS messages into application calls, then steps the application once per frame,
 * answering false when there is no application, it has an exit kind, or its update fails.
 */
#include "app/windows/kwindowsmain.h"

#include "app/grpapplication.h"
#include "graphics/grpscreen.h"
#include "platform/moprafactory.h"
#include "platform/os/osmessages.h"
#include "platform/os/osprocess.h"

KWINDOWSMAIN::KWINDOWSMAIN(int count, char** arguments) : argumentCount(count)
{
  // SIGINT and SIGTERM end the run through the message queue.
  OSMESSAGES::CatchSignals();
}

KWINDOWSMAIN::~KWINDOWSMAIN()
{
  OSMESSAGES::ReleaseSignals();
}

bool KWINDOWSMAIN::Frame()
{
  OSMESSAGES::MESSAGE message;
  while (OSMESSAGES::Peek(&message))
  {
    switch (message.kind)
    {
    case OSMESSAGES::KIND_PAINT:
      if (application && application->GetScreen())
        application->GetScreen()->Update();
      break;
    case OSMESSAGES::KIND_CLOSE:
      // Closing does not end the loop: draining goes on, and a code is taken only under KIND_QUIT.
      OSMESSAGES::PostQuit(GRPAPPLICATION_EXIT_USER);
      break;
    case OSMESSAGES::KIND_QUIT:
      TakeQuitCode(message.code);
      break;
    case OSMESSAGES::KIND_CHARACTER:
      if (application)
        application->OnChar(message.code);
      break;
    case OSMESSAGES::KIND_DROPFILES:
      DropFiles(message.files);
      break;
    default:
      break;
    }
  }
  // Checked after the drain, so an exit kind set while handling a message skips this frame's
  // update.
  if (!application || application->GetExitKind() != GRPAPPLICATION_EXIT_NONE)
    return false;
  if (!application->Update())
    return false;
  MOPRA::FACTORY::GetInstance()->GetSystem()->Sleep(0);
  return true;
}

bool KWINDOWSMAIN::ShutdownOS(int shutdownKind)
{
  // Kind 0 answers false without making a request.
  if (shutdownKind == 0)
    return false;
  return OSPROCESS::RequestShutdown(shutdownKind);
}
