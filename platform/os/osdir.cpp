/*
 * Lists folders and tests paths with the POSIX directory calls. List classifies each entry through
 * the descriptor of the folder it is reading, while Open and IsFolder only probe a path.
 */
#include "platform/os/osdir.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h> // AT_* flags
#include <sys/stat.h>

namespace
{
OSDIR::KIND KindOf(int folder, const char* name)
{
  struct stat info;
  // The name is resolved relative to the open folder, so no full path is built. Flag 0 follows
  // links; a broken one fails here and counts as KIND_OTHER.
  if (fstatat(folder, name, &info, 0) != 0)
    return OSDIR::KIND_OTHER;
  if (S_ISDIR(info.st_mode))
    return OSDIR::KIND_FOLDER;
  if (S_ISREG(info.st_mode))
    return OSDIR::KIND_FILE;
  return OSDIR::KIND_OTHER;
}
} // namespace

bool OSDIR::List(const char* folder, std::vector<ENTRY>& entries)
{
  if (!folder)
    return false;
  DIR* dir = opendir(folder);
  if (!dir)
    return false;
  // The descriptor belongs to dir and is released by closedir, so it must not be closed
  // separately.
  int fd = dirfd(dir);
  while (struct dirent* entry = readdir(dir))
  {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    entries.push_back({name, KindOf(fd, entry->d_name)});
  }
  closedir(dir);
  return true;
}

int OSDIR::Open(const char* path)
{
  DIR* dir = path ? opendir(path) : nullptr;
  if (!dir)
    return path ? errno : EINVAL;
  closedir(dir);
  return 0;
}

bool OSDIR::IsFolder(const char* path)
{
  struct stat info;
  return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
