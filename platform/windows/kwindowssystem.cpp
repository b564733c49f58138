#include "platform/windows/kwindowssystem.h"

#include <algorithm> // std::min
#include <cstdint>   // UINT32_MAX
#include <cstdio>    // snprintf

#include "platform/os/osclock.h"
#include "platform/os/osmachine.h"
#include "platform/os/osnetwork.h"
#include "platform/os/osprocess.h"

namespace
{
// The adapters that carry traffic: the loopback is left out.
std::vector<OSNETWORK::ADAPTER> Adapters()
{
  std::vector<OSNETWORK::ADAPTER> all, kept;
  if (!OSNETWORK::GetAdapters(all))
    return kept;
  for (const OSNETWORK::ADAPTER& adapter : all)
    if (!adapter.loopback)
      kept.push_back(adapter);
  return kept;
}
} // namespace

std::string KWINDOWSSYSTEM::Execute(const std::string& program, const std::string& argument)
{
  return OSPROCESS::Spawn(program.c_str(), argument.c_str()) ? "OK" : "ERROR";
}

int KWINDOWSSYSTEM::Sleep(uint32_t milliseconds)
{
  OSCLOCK::Sleep(milliseconds);
  return 0;
}

bool KWINDOWSSYSTEM::GetMemory(uint32_t& total, uint32_t& available)
{
  uint64_t totalBytes = 0, availableBytes = 0;
  if (!OSMACHINE::GetMemory(totalBytes, availableBytes))
    return false;
  total = (uint32_t)(totalBytes >> 10);
  available = (uint32_t)(availableBytes >> 10);
  return true;
}

bool KWINDOWSSYSTEM::GetProcessMemory(uint64_t& used, uint64_t& second)
{
  uint64_t bytes = 0;
  if (!OSPROCESS::GetPrivateMemory(bytes))
    return false;
  used = bytes;
  second = 0;
  return true;
}

GRPSTRING KWINDOWSSYSTEM::GetMACAddress()
{
  GRPSTRING result;
  for (const OSNETWORK::ADAPTER& adapter : Adapters())
  {
    if (!adapter.hasMac)
      continue;
    char text[20];
    const unsigned char* m = adapter.mac;
    snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    result.Set(text);
  }
  return result;
}

GRPSTRING KWINDOWSSYSTEM::GetIp(const char* adapterName)
{
  std::vector<OSNETWORK::ADAPTER> adapters;
  for (const OSNETWORK::ADAPTER& adapter : Adapters())
    if (!adapter.address.empty())
      adapters.push_back(adapter);
  // Without routing information the adapter for outside traffic is taken to
  // be the first one that is up.
  int best = -1;
  for (size_t i = 0; i < adapters.size() && best < 0; i++)
    if (adapters[i].up)
      best = (int)i;
  GRPSTRING result;
  for (size_t i = 0; i < adapters.size(); i++)
  {
    result.Set(adapters[i].address);
    bool named = adapterName && adapters[i].name == adapterName;
    if (named || (int)i == best)
      break;
  }
  return result;
}

GRPSTRING KWINDOWSSYSTEM::GetCurrentFolder()
{
  GRPSTRING folder;
  folder.ConvertFromUTF8(OSPROCESS::GetCurrentFolder());
  folder.ReplaceCharacter(u'\\', u'/');
  return folder;
}

std::string KWINDOWSSYSTEM::GetFileNameFromPath(const std::string& path)
{
  size_t at = path.rfind('\\');
  if (at == std::string::npos || at < 1)
    at = path.rfind('/');
  if (at == std::string::npos || at < 1)
    return path;
  return path.substr(at + 1);
}

bool KWINDOWSSYSTEM::GetFreeDiskSpace(uint32_t& free, uint32_t& total)
{
  free = 0;
  total = 0;
  uint64_t freeBytes = 0, totalBytes = 0;
  if (!OSMACHINE::GetDiskSpace(".", freeBytes, totalBytes))
    return false;
  // Above 4 GiB - 1 the largest 32-bit figure rather than its low bits.
  free = (uint32_t)std::min<uint64_t>(freeBytes, UINT32_MAX);
  total = (uint32_t)std::min<uint64_t>(totalBytes, UINT32_MAX);
  return true;
}

bool KWINDOWSSYSTEM::ShowOpenFileDialog(std::vector<std::string>& list)
{
  return false;
}

bool KWINDOWSSYSTEM::ShowChooseFolderDialog(std::vector<std::string>& list)
{
  return false;
}
