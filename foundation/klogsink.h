#ifndef MOPRA_FOUNDATION_KLOGSINK_H
#define MOPRA_FOUNDATION_KLOGSINK_H

// Where the foundation's readers send their one log line on failure. The
// platform's log installs itself as the writer; until then lines are dropped.
class KLOGSINK
{
public:
  // source: "CLASS::Method"; level: 0 progress, 1 run notes, 4 errors.
  typedef void (*WRITER)(const char* source, int level, const char* message);

  static void SetWriter(WRITER writer);
  static WRITER GetWriter();
  // Narrow printf-style format ("%ls" takes char16_t*).
  static void Log(const char* source, int level, const char* format, ...);
};

#endif
