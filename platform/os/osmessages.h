#ifndef MOPRA_PLATFORM_OS_OSMESSAGES_H
#define MOPRA_PLATFORM_OS_OSMESSAGES_H

#include <cstdint>
#include <string>
#include <vector>

// The process's message queue: the window system's events turned into the
// messages the main cycle handles, and the quit code.
//
// A quit code carries the exit kind in bits 0-3 and the shutdown kind in bits
// 16-31. Closing a window gives a close message (the main cycle posts quit
// code 3 for it); SIGINT posts 3 and SIGTERM 4 with shutdown kind 0.
class OSMESSAGES
{
public:
  enum KIND
  {
    KIND_NONE = 0,
    KIND_PAINT,     // a window asks to be presented again
    KIND_CLOSE,     // the user asked to close a window
    KIND_QUIT,      // code: the quit code
    KIND_CHARACTER, // code: one UTF-16 unit
    KIND_DROPFILES, // files: the dropped paths, UTF-8, in drop order
  };

  struct MESSAGE
  {
    int kind = KIND_NONE;
    uint32_t window = 0; // the window's id (paint, close)
    uint32_t code = 0;
    std::vector<std::string> files;
  };

  // Takes the next message; false when none is waiting. A posted quit comes
  // after every other waiting message.
  static bool Peek(MESSAGE* message);
  // The latest code posted before the quit message is taken wins.
  static void PostQuit(uint32_t code);
  // Forgets every waiting message and quit code.
  static void Clear();

  // SIGINT and SIGTERM post their quit codes from now on.
  static bool CatchSignals();
  static void ReleaseSignals();
};

#endif
