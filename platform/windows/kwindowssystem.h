#ifndef MOPRA_PLATFORM_WINDOWS_KWINDOWSSYSTEM_H
#define MOPRA_PLATFORM_WINDOWS_KWINDOWSSYSTEM_H

#include "platform/ksystem.h"

// The system services over the operating system's own calls. There are no
// file or folder choosers here: both dialogs answer as a cancel would.
class KWINDOWSSYSTEM : public KSYSTEM
{
public:
  std::string Execute(const std::string& program, const std::string& argument) override;
  int Sleep(uint32_t milliseconds) override;
  bool GetMemory(uint32_t& total, uint32_t& available) override;
  bool GetProcessMemory(uint64_t& used, uint64_t& second) override;
  GRPSTRING GetMACAddress() override;
  GRPSTRING GetIp(const char* adapterName) override;
  GRPSTRING GetCurrentFolder() override;
  std::string GetFileNameFromPath(const std::string& path) override;
  bool GetFreeDiskSpace(uint32_t& free, uint32_t& total) override;
  bool ShowOpenFileDialog(std::vector<std::string>& list) override;
  bool ShowChooseFolderDialog(std::vector<std::string>& list) override;
};

#endif
