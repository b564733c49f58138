#ifndef MOPRA_PLATFORM_MOPRALOG_H
#define MOPRA_PLATFORM_MOPRALOG_H

#include <atomic>

#include "foundation/grpstring.h"

class GRPFILE;
class KMUTEX;

namespace MOPRA
{
// The engine's log: appends one line per message to "<name>.log" in the
// resource folder, opening and closing the file for every line under its
// mutex, so the file is complete even when the process dies.
//
// A line: "YYYY-MM-DD hh:mm:ss::mmm " + source right-aligned in 20 columns +
// ' ' + message + CR LF. Sources are "CLASS::Method"; levels (0 progress,
// 1 run notes, 4 errors) are not written. While it exists the log is the
// foundation's log writer (KLOGSINK).
class LOG
{
public:
  static const int MESSAGE_LIMIT = 2000; // bytes of a formatted message, with its terminator

  static LOG* GetInstance();
  static void DelInstance();

  // path := resource folder + "/" + lower-case name + ".log", then the first
  // line "Initializing <name>". Returns 0; -1 (and stays uninitialised)
  // while there is no resource folder, so that no log lands elsewhere.
  int Init(const char16_t* name);
  int Init(const char* name);

  // Narrow formats; "%ls" takes char16_t*. A message, or a format that does
  // not fit (written as it is), is cut to MESSAGE_LIMIT - 1 bytes.
  bool Log(const char* source, int level, const char* format, ...);
  bool LogWide(const char* source, int level, const char16_t* format, ...);
  // True while switched off; false otherwise (also after a written line).
  bool WriteLine(int level, const char* text, const char* source);
  bool WriteLineWide(int level, const char16_t* text, const char* source);

  void SetActive(bool on) { enabled = on; }
  bool IsActive() const { return enabled; }
  bool IsInitialised() const { return initialised; }
  const GRPSTRING& GetPath() const { return path; }

  // The line as written to the file, for the given local time.
  static std::string BuildLine(int year, int month, int day, int hour, int minute, int second,
                               long long millisecond, const char* source, const char* text);

private:
  KMUTEX* mutex = nullptr;
  GRPFILE* file = nullptr;
  GRPSTRING path;
  std::atomic<bool> initialised{false};
  std::atomic<bool> enabled{true};

  LOG();
  ~LOG();
};
} // namespace MOPRA

#endif
