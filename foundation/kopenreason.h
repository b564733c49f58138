#ifndef MOPRA_FOUNDATION_KOPENREASON_H
#define MOPRA_FOUNDATION_KOPENREASON_H

#include <string>

// The words every reader uses for a file it could not open, from the
// system's error number: "not found" (ENOENT, or a folder on the way that is
// a file), "is a folder" (EISDIR), else "cannot be read (<the system's
// reason>)".
class KOPENREASON
{
public:
  // systemText is the system's own text for the code (strerror's).
  static std::string Of(int code, const std::string& systemText);
  // The same with the C++ library's text for the code.
  static std::string Of(int code);
};

#endif
