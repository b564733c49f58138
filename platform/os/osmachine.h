#ifndef MOPRA_PLATFORM_OS_OSMACHINE_H
#define MOPRA_PLATFORM_OS_OSMACHINE_H

#include <cstdint>

// Memory and disk figures of the machine, in bytes.
class OSMACHINE
{
public:
  // Total and available physical memory.
  static bool GetMemory(uint64_t& total, uint64_t& available);
  // Free and total bytes of the file system that holds the given folder.
  static bool GetDiskSpace(const char* folder, uint64_t& free, uint64_t& total);
};

#endif
