#ifndef MOPRA_PLATFORM_OS_OSNETWORK_H
#define MOPRA_PLATFORM_OS_OSNETWORK_H

#include <string>
#include <vector>

// The machine's network adapters as the system lists them (no traffic).
class OSNETWORK
{
public:
  struct ADAPTER
  {
    std::string name;    // e.g. "eth0"
    std::string address; // first IPv4 address, dotted; empty when none
    unsigned char mac[6];
    bool hasMac;
    bool loopback;
    bool up;
  };

  // Adapters in the order the system lists them; false when the list
  // cannot be read.
  static bool GetAdapters(std::vector<ADAPTER>& adapters);
};

#endif
