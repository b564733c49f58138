#ifndef MOPRA_GAME_GAMEERRORLINE_H
#define MOPRA_GAME_GAMEERRORLINE_H

#include <string>

#include "foundation/klogsink.h"

// Catches the first error line the readers log while it lives (the game's
// log is off), so that the game can say what went wrong in its own line.
// One at a time.
class GAMEERRORLINE
{
public:
  GAMEERRORLINE();
  ~GAMEERRORLINE();
  GAMEERRORLINE(const GAMEERRORLINE&) = delete;
  GAMEERRORLINE& operator=(const GAMEERRORLINE&) = delete;

  bool Caught() const;
  // The line's text as the reader wrote it.
  const std::string& GetMessage() const;
  // The reader's reason without the file it names ("\"x/a.fbx\": cut short"
  // gives "cut short"); the whole text when it names none.
  std::string GetReason() const;
  // The name of the file the line names ("a.fbx"), or empty.
  std::string GetFileName() const;

private:
  KLOGSINK::WRITER previous;
};

#endif
