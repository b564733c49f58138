#ifndef MOPRA_FOUNDATION_KJSONFILE_H
#define MOPRA_FOUNDATION_KJSONFILE_H

#include <string>

#include "foundation/kjsonnode.h"

// Path holder for reading a JSON file: build one on the stack with the path,
// ask it once for the text or the parsed tree, drop it.
class KJSONFILE
{
public:
  explicit KJSONFILE(const std::string& path) : path(path) {}
  explicit KJSONFILE(const char* path) : path(path ? path : "") {}
  ~KJSONFILE() = default;

  // The whole file as text, CR LF read as LF and cut at the first zero byte;
  // the empty text (and one log line) when it cannot be read.
  std::string ReadFile() const;
  // KJSONNODE::Parse of ReadFile's text.
  KJSONNODE Load() const;

  // Reads the whole file at path, at most maxBytes; false with the reason
  // when it cannot. A program with the platform library has, from its
  // start, one that opens files as every other reader does (special files
  // refused, never waited on); without one the C library reads the file,
  // after a look at its type (a special file put there between the look and
  // the open is not caught).
  typedef bool (*READER)(const std::string& path, size_t maxBytes, std::string& text, std::string& why);
  static void SetReader(READER reader);

private:
  std::string path;
};

#endif
