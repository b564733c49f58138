/*
 * Reads memory figures through sysconf and disk figures through statvfs, leaving the outputs
 * untouched on failure.
 */
#include "platform/os/osmachine.h"

#include <sys/statvfs.h>
#include <unistd.h>

bool OSMACHINE::GetMemory(uint64_t& total, uint64_t& available)
{
  long page = sysconf(_SC_PAGESIZE);
  long pages = sysconf(_SC_PHYS_PAGES);
  long free = sysconf(_SC_AVPHYS_PAGES);
  // sysconf reports failure as -1, which must be caught before the casts to unsigned.
  if (page <= 0 || pages < 0 || free < 0)
    return false;
  total = (uint64_t)pages * (uint64_t)page;
  available = (uint64_t)free * (uint64_t)page;
  return true;
}

bool OSMACHINE::GetDiskSpace(const char* folder, uint64_t& free, uint64_t& total)
{
  struct statvfs info;
  if (!folder || statvfs(folder, &info) != 0)
    return false;
  // POSIX gives both block counts in units of f_frsize, not f_bsize.
  free = (uint64_t)info.f_bfree * (uint64_t)info.f_frsize;
  total = (uint64_t)info.f_blocks * (uint64_t)info.f_frsize;
  return true;
}
