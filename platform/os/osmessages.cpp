/*
 * Turns SDL events into queued messages that Peek hands out one at a time. Translate passes each
 * polled event to OSINPUT first, then pushes zero or more messages for it. Signals and PostQuit
 * bypass the queue: they leave a code behind, which Peek turns into a quit message only once no
 * other message is left.
 */
#include "platform/os/osmessages.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <deque>

#include "foundation/grpstring.h"
#include "platform/os/osinput.h"

namespace
{
std::deque<OSMESSAGES::MESSAGE> waiting;
bool quitPosted = false;
uint32_t quitCode = 0;
// Written by the signal handler: the quit code of the signal, 0 when none.
volatile sig_atomic_t signalCode = 0;
bool signalsCaught = false;
// The handlers in place before CatchSignals, put back by ReleaseSignals.
struct sigaction previousInt;
struct sigaction previousTerm;

// Dropped files of the drop in progress.
bool dropping = false;
std::vector<std::string> dropped;

// May interrupt the program at any instruction, so it only stores a flag; Peek does the posting
// later.
void OnSignal(int number)
{
  signalCode = number == SIGTERM ? 4 : 3;
}

void Push(int kind, uint32_t window, uint32_t code)
{
  OSMESSAGES::MESSAGE message;
  message.kind = kind;
  message.window = window;
  message.code = code;
  waiting.push_back(message);
}

void PushFiles()
{
  OSMESSAGES::MESSAGE message;
  message.kind = OSMESSAGES::KIND_DROPFILES;
  // The swap moves the paths without copying and leaves the list empty for the next drop.
  message.files.swap(dropped);
  waiting.push_back(std::move(message));
  dropped.clear();
}

void PushText(const char* text)
{
  GRPSTRING wide;
  wide.ConvertFromUTF8(std::string(text));
  // One message per UTF-16 unit, so a character outside the basic plane arrives as two messages.
  for (uint32_t i = 0; i < wide.GetSize(); i++)
    Push(OSMESSAGES::KIND_CHARACTER, 0, wide.Get()[i]);
}

// The characters that key presses send by themselves, as Windows does.
uint32_t KeyCharacter(SDL_Keycode key)
{
  switch (key)
  {
  case SDLK_BACKSPACE: return 8;
  case SDLK_TAB: return 9;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return 13;
  case SDLK_ESCAPE: return 27;
  default: return 0;
  }
}

void Translate(const SDL_Event& event)
{
  OSINPUT::TakeEvent(event);
  switch (event.type)
  {
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
      Push(OSMESSAGES::KIND_PAINT, event.window.windowID, 0);
    else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      Push(OSMESSAGES::KIND_CLOSE, event.window.windowID, 0);
    break;
  case SDL_TEXTINPUT:
    PushText(event.text.text);
    break;
  case SDL_KEYDOWN:
    // SDL sends no text input event for these control keys, so their characters are made from the
    // key press.
    if (uint32_t character = KeyCharacter(event.key.keysym.sym))
      Push(OSMESSAGES::KIND_CHARACTER, event.key.windowID, character);
    break;
  case SDL_DROPBEGIN:
    dropping = true;
    dropped.clear();
    break;
  case SDL_DROPFILE:
    if (event.drop.file)
    {
      dropped.push_back(event.drop.file);
      // SDL2 leaves the string to the receiver of the event, so it is freed once copied.
      SDL_free(event.drop.file);
    }
    // A file without a surrounding drop is a drop of its own.
    if (!dropping)
      PushFiles();
    break;
  case SDL_DROPCOMPLETE:
    // A drop that brought no files, such as dropped text, sends no message.
    if (dropping && !dropped.empty())
      PushFiles();
    dropping = false;
    break;
  case SDL_DROPTEXT:
    SDL_free(event.drop.file);
    break;
  default:
    break;
  }
}
} // namespace

bool OSMESSAGES::Peek(MESSAGE* message)
{
  if (waiting.empty() && SDL_WasInit(SDL_INIT_EVENTS))
  {
    SDL_Event event;
    // Stops at the first event that yields a message; later events stay in SDL's queue until the
    // messages from this one are taken.
    while (waiting.empty() && SDL_PollEvent(&event))
      Translate(event);
  }
  if (!waiting.empty())
  {
    *message = std::move(waiting.front());
    waiting.pop_front();
    return true;
  }
  // Reached only with an empty queue. The code is zeroed after posting, so one signal gives one
  // quit.
  if (signalCode)
  {
    PostQuit((uint32_t)signalCode);
    signalCode = 0;
  }
  if (quitPosted)
  {
    quitPosted = false;
    *message = MESSAGE();
    message->kind = KIND_QUIT;
    message->code = quitCode;
    return true;
  }
  return false;
}

void OSMESSAGES::PostQuit(uint32_t code)
{
  quitPosted = true;
  quitCode = code;
}

void OSMESSAGES::Clear()
{
  waiting.clear();
  quitPosted = false;
  quitCode = 0;
  signalCode = 0;
  dropping = false;
  dropped.clear();
}

bool OSMESSAGES::CatchSignals()
{
  // A second installation would save OnSignal itself as the previous handler, and the original
  // could not be restored.
  if (signalsCaught)
    return true;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGINT, &action, &previousInt) != 0)
    return false;
  if (sigaction(SIGTERM, &action, &previousTerm) != 0)
  {
    // Both signals are caught or neither: SIGINT goes back to its old handler when SIGTERM fails.
    sigaction(SIGINT, &previousInt, nullptr);
    return false;
  }
  signalsCaught = true;
  return true;
}

void OSMESSAGES::ReleaseSignals()
{
  if (!signalsCaught)
    return;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  signalsCaught = false;
}
