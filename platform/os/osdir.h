#ifndef MOPRA_PLATFORM_OS_OSDIR_H
#define MOPRA_PLATFORM_OS_OSDIR_H

#include <string>
#include <vector>

// Folder queries of the operating system. Paths and names are UTF-8.
class OSDIR
{
public:
  enum KIND
  {
    KIND_FILE = 1,   // a regular file
    KIND_FOLDER = 2, // a folder
    KIND_OTHER = 0   // anything else (device, socket, broken link ...)
  };
  struct ENTRY
  {
    std::string name;
    KIND kind;
  };

  // The entries of a folder, without "." and "..", in the order the file
  // system gives them; links are classified by what they point to. False
  // (and nothing added) when the folder cannot be read.
  static bool List(const char* folder, std::vector<ENTRY>& entries);
  static bool IsFolder(const char* path);
  // 0 when the folder's entries can be read, else the system's error code.
  static int Open(const char* path);
};

#endif
