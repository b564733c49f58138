/*
 * Builds one record per adapter from getifaddrs, which lists an adapter once for each of its
 * addresses. AdapterNamed finds or adds the record by name, and each entry fills in the part it
 * carries.
 */
#include "platform/os/osnetwork.h"

#include <arpa/inet.h> // inet_ntop
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h> // IFF_* flags
#include <netinet/in.h>
#include <netpacket/packet.h> // sockaddr_ll: the hardware address

namespace
{
// The reference holds only until the next push_back, which may move the records, so it is fetched
// anew for each entry.
OSNETWORK::ADAPTER& AdapterNamed(std::vector<OSNETWORK::ADAPTER>& adapters, const char* name)
{
  for (OSNETWORK::ADAPTER& adapter : adapters)
    if (adapter.name == name)
      return adapter;
  OSNETWORK::ADAPTER fresh;
  fresh.name = name;
  memset(fresh.mac, 0, sizeof(fresh.mac));
  fresh.hasMac = false;
  fresh.loopback = false;
  fresh.up = false;
  adapters.push_back(fresh);
  return adapters.back();
}
} // namespace

bool OSNETWORK::GetAdapters(std::vector<ADAPTER>& adapters)
{
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
  {
    if (!entry->ifa_name)
      continue;
    ADAPTER& adapter = AdapterNamed(adapters, entry->ifa_name);
    adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    adapter.up = (entry->ifa_flags & IFF_UP) != 0;
    // An entry without an address still counts: its name and flags are recorded above.
    if (!entry->ifa_addr)
      continue;
    int family = entry->ifa_addr->sa_family;
    // The empty check keeps the first IPv4 address when an adapter has several.
    if (family == AF_INET && adapter.address.empty())
    {
      char text[INET_ADDRSTRLEN] = {};
      const sockaddr_in* ip = (const sockaddr_in*)entry->ifa_addr;
      if (inet_ntop(AF_INET, &ip->sin_addr, text, sizeof(text)))
        adapter.address = text;
    }
    else if (family == AF_PACKET)
    {
      const sockaddr_ll* link = (const sockaddr_ll*)entry->ifa_addr;
      // Only six-byte hardware addresses fit mac; others leave hasMac as it was.
      if (link->sll_halen == 6)
      {
        memcpy(adapter.mac, link->sll_addr, 6);
        adapter.hasMac = true;
      }
    }
  }
  freeifaddrs(list);
  return true;
}
