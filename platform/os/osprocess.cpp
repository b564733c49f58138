/*
 * Answers questions about the running process from libc and /proc, and starts other programs.
 * Spawn hands each child to a detached thread that runs Reap, so the caller neither waits nor
 * learns the exit status.
 */
#include "platform/os/osprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib> // free, setenv
#include <cstring>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The process id travels inside the pointer value itself, so nothing has to be allocated or freed.
void* Reap(void* child)
{
  pid_t pid = (pid_t)(intptr_t)child;
  // A signal can interrupt the wait; only then is it tried again.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
  {
  }
  return nullptr;
}

// The first number after "key:" in a /proc status file, or -1.
long long ReadStatusField(const char* path, const char* key)
{
  FILE* file = fopen(path, "re");
  if (!file)
    return -1;
  char line[256];
  long long value = -1;
  size_t keyLength = strlen(key);
  while (fgets(line, sizeof(line), file))
  {
    // The colon check rejects longer field names that merely begin with the key.
    if (strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
    {
      value = strtoll(line + keyLength + 1, nullptr, 10);
      break;
    }
  }
  fclose(file);
  return value;
}
} // namespace

std::string OSPROCESS::GetCurrentFolder()
{
  // glibc allocates a buffer of the needed size.
  char* folder = getcwd(nullptr, 0);
  if (!folder)
    return std::string();
  std::string result = folder;
  free(folder);
  return result;
}

bool OSPROCESS::Spawn(const char* program, const char* argument)
{
  if (!program || !program[0])
    return false;
  // A null argument ends the list early, which leaves argv with the program alone.
  char* argv[3] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    return false;
  pthread_t reaper;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // Without a reaper thread the child stays a zombie until the process ends.
  pthread_create(&reaper, &attributes, Reap, (void*)(intptr_t)pid);
  pthread_attr_destroy(&attributes);
  return true;
}

bool OSPROCESS::SetEnvironmentDefault(const char* name, const char* value)
{
  // The final 0 forbids overwriting, and setenv still reports success when the variable exists.
  return name && value && setenv(name, value, 0) == 0;
}

bool OSPROCESS::GetPrivateMemory(uint64_t& bytes)
{
  // statm: size resident shared text lib data dirty, in pages.
  FILE* file = fopen("/proc/self/statm", "re");
  if (!file)
    return false;
  unsigned long long size = 0, resident = 0, shared = 0;
  int fields = fscanf(file, "%llu %llu %llu", &size, &resident, &shared);
  fclose(file);
  if (fields != 3)
    return false;
  long page = sysconf(_SC_PAGESIZE);
  // Shared is capped at resident so that the unsigned subtraction cannot wrap. With 1000 resident
  // and 300 shared pages of 4096 bytes the result is 2867200.
  bytes = (resident - (shared < resident ? shared : resident)) * (uint64_t)(page > 0 ? page : 4096);
  return true;
}

bool OSPROCESS::IsDebuggerAttached()
{
  // The field is 0 without a tracer and the read gives -1 on failure, so both answer false.
  return ReadStatusField("/proc/self/status", "TracerPid") > 0;
}

bool OSPROCESS::RequestShutdown(int kind)
{
  // Any kind other than 1 or 2 is reported as a power off.
  const char* what = kind == 1 ? "reboot" : kind == 2 ? "log off" : "power off";
  fprintf(stderr, "mopra: %s of the machine refused\n", what);
  return false;
}
