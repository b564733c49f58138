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

private:
  std::string path;
};

#endif
