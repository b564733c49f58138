#ifndef MOPRA_PLATFORM_OS_OSPROCESS_H
#define MOPRA_PLATFORM_OS_OSPROCESS_H

#include <cstdint>
#include <string>

// The running process and the programs it starts.
class OSPROCESS
{
public:
  // The current working folder (UTF-8), of any length; empty on failure.
  static std::string GetCurrentFolder();
  // Starts the program (searched in PATH) with argv { program, argument }
  // without waiting for it; a helper thread reaps it when it ends. A null
  // argument passes argv { program }. False when it cannot be started.
  static bool Spawn(const char* program, const char* argument);
  // Sets the environment variable when the process has none of that name
  // (a value the user gave stays). False when it cannot be set.
  static bool SetEnvironmentDefault(const char* name, const char* value);
  // Private resident memory of the process in bytes.
  static bool GetPrivateMemory(uint64_t& bytes);
  // True when a debugger traces the process.
  static bool IsDebuggerAttached();
  // The machine is never shut down, rebooted or logged off from here: the
  // request prints one line to standard error and answers false, as a
  // refused privilege would. kind: 1 reboot, 2 log off, 3 power off.
  static bool RequestShutdown(int kind);
};

#endif
