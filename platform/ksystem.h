#ifndef MOPRA_PLATFORM_KSYSTEM_H
#define MOPRA_PLATFORM_KSYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpstring.h"

// Operating-system services that fit no other class. One instance per
// process, kept by the platform factory. Narrow texts are UTF-8.
class KSYSTEM
{
public:
  virtual ~KSYSTEM() = default;

  // Starts the program with the argument, without waiting: "OK" or "ERROR".
  virtual std::string Execute(const std::string& program, const std::string& argument) = 0;
  // Suspends the calling thread; returns 0.
  virtual int Sleep(uint32_t milliseconds) = 0;
  // Physical memory in KiB (low 32 bits).
  virtual bool GetMemory(uint32_t& total, uint32_t& available) = 0;
  // used: the private memory of the process in bytes; second: 0.
  virtual bool GetProcessMemory(uint64_t& used, uint64_t& second) = 0;
  // "%02X:%02X:%02X:%02X:%02X:%02X" of the last adapter; empty when none.
  virtual GRPSTRING GetMACAddress() = 0;
  // The IPv4 address of the named adapter, or of the one used for outside
  // traffic when no name is given; empty when there is none.
  virtual GRPSTRING GetIp(const char* adapterName) = 0;
  // The current working folder with '/' separators.
  virtual GRPSTRING GetCurrentFolder() = 0;
  // What follows the last '\' (at index 1 or later), else the last '/'.
  virtual std::string GetFileNameFromPath(const std::string& path) = 0;
  // Bytes of the current folder's file system; 0xFFFFFFFF above 4 GiB - 1.
  virtual bool GetFreeDiskSpace(uint32_t& free, uint32_t& total) = 0;
  // Append the chosen path and answer true, or answer false for a cancel.
  virtual bool ShowOpenFileDialog(std::vector<std::string>& list) = 0;
  virtual bool ShowChooseFolderDialog(std::vector<std::string>& list) = 0;
};

#endif
