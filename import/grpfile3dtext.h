#ifndef MOPRA_IMPORT_GRPFILE3DTEXT_H
#define MOPRA_IMPORT_GRPFILE3DTEXT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/grpstring.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"
#include "platform/grpfile.h"

// The text of an OBJ, MTL or FBX file: read whole (within the size limit),
// walked line by line (each within the line limit), a line taken word by
// word. Words end at blanks (space, tab, CR, VT, FF) and have no length
// limit. It also keeps the first line a reader had to skip, for the one log
// line a file gets.
class GRPFILE3DTEXT
{
public:
  // Reads the file; false with one log line (source, reason) when it
  // cannot be opened or is larger than the limit. Memory refused throws
  // std::bad_alloc, for the reader's own line.
  bool Read(const char16_t* path, const char* source);
  // The same for a file named under the "graphics" folder; full gets its
  // path.
  bool ReadGraphics(const char16_t* file, const char* source, GRPSTRING& full);
  // Over the given bytes (the text is not copied; tests and fuzzing).
  void SetText(std::string_view bytes);
  // All the bytes read or set, whatever lines were taken.
  std::string_view GetBytes() const { return bytes; }
  // Frees the bytes read (no lines are left); the skipped lines
  // stay known.
  void ReleaseBytes();

  // The next line without its LF (and a CR before it); false at the end.
  // Lines over the limit are counted as skipped and passed over.
  bool NextLine(KTEXTCURSOR& line);
  uint32_t GetLineNumber() const { return lineNumber; }
  // True when a line NextLine would give starts with the word and holds the
  // text after it.
  bool HasLine(std::string_view word, std::string_view holds) const;

  // Lines longer than this are skipped (the OBJ line limit by default).
  void SetLineLimit(size_t bytes) { lineLimit = bytes; }
  // Records a skipped line (the current one) and why.
  void Skip(const char* reason);
  // One line naming the first skipped line, when any was skipped, and one
  // naming the first number read as 0, when any was.
  void ReportSkipped(const char* source, const char16_t* path) const;
  uint32_t GetSkippedCount() const { return skipped; }

  // The next word of a line, or empty at its end.
  static std::string_view NextWord(KTEXTCURSOR& line);
  // The next word widened byte by byte.
  static GRPSTRING NextWordText(KTEXTCURSOR& line);
  // The rest of the line without the blanks around it, widened byte by
  // byte (names that may hold blanks).
  static GRPSTRING RestText(KTEXTCURSOR& line);
  // Up to count numbers; missing or unreadable ones stay 0. Returns how
  // many were read. A leading '+' is accepted. "nan" and "inf" read as 0
  // and are noted for the log line.
  int ReadFloats(KTEXTCURSOR& line, float* out, int count);
  static bool ReadInt(KTEXTCURSOR& line, int32_t& out);
  // True when only blanks are left.
  static bool IsBlankRest(KTEXTCURSOR& line);
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

private:
  // Reads the open file's size bytes into owned (taken already); false
  // when the read stopped on an error. A file cut while read gives the
  // shorter text.
  bool ReadWhole(GRPFILE& file, size_t size);

  // The file's bytes (not zero-filled first: they are read over at once).
  std::unique_ptr<char[]> owned;
  KTEXTCURSOR text;
  std::string_view bytes;
  size_t lineLimit = KREADERLIMITS::OBJ_MAX_LINE_BYTES;
  uint32_t lineNumber = 0;
  uint32_t skipped = 0;
  uint32_t firstSkippedLine = 0;
  const char* firstReason = nullptr;
  // Numbers that are not finite, read as 0.
  uint32_t zeroed = 0;
  uint32_t firstZeroedLine = 0;
};

#endif
