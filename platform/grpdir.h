#ifndef MOPRA_PLATFORM_GRPDIR_H
#define MOPRA_PLATFORM_GRPDIR_H

#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"

// A folder listing of the platform. Made by a factory, owned by the caller.
class GRPDIR
{
public:
  enum FLAGS
  {
    LIST_FILES = 1,
    LIST_FOLDERS = 2
  };

  virtual ~GRPDIR() = default;
  // True for an existing folder; a file of that name gives false.
  virtual bool Exists(const char16_t* path) = 0;
  // 0 when the folder's entries can be read; else the system's error code,
  // and its message in reason.
  virtual int Readable(const char16_t* path, std::string& reason) = 0;
  // Appends the plain names (no folder part, no "." or "..") of the folder's
  // entries that the flags ask for, in the order of the file system. A
  // missing folder adds nothing; listing never fails.
  virtual bool List(const char* folder, std::vector<std::string>& names, int flags) = 0;
  // Each name is a new GRPSTRING owned by the caller.
  virtual bool List(const char16_t* folder, KVECTOR<GRPSTRING*>& names, int flags) = 0;

  bool GetFileNames(const char16_t* folder, KVECTOR<GRPSTRING*>& names, int flags)
  {
    return List(folder, names, flags);
  }
};

#endif
