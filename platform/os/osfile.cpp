#include "platform/os/osfile.h"

#include <cerrno>
#include <cstring> // strerror_r
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h> // fstatfs
#include <unistd.h>

#include "foundation/kopenreason.h"

namespace
{
// File systems whose files claim to be regular but have no size: their
// text is made while it is read.
bool IsPseudoFileSystem(int fd)
{
  static const long PSEUDO[] = {PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC,   TRACEFS_MAGIC,
                                CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, SECURITYFS_MAGIC};
  struct statfs system;
  if (fstatfs(fd, &system) != 0)
    return false;
  for (long magic : PSEUDO)
    if ((long)system.f_type == magic)
      return true;
  return false;
}

// Folders are told apart; anything else but a regular file is not one.
int RefusalFor(const struct stat& info)
{
  return S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? 0 : OSFILE::NOT_REGULAR;
}
} // namespace

OSFILE::~OSFILE()
{
  Close();
}

int OSFILE::Create(const char* path)
{
  return OpenWithFlags(path, O_RDWR | O_CREAT | O_TRUNC);
}

int OSFILE::Open(const char* path, int mode)
{
  switch (mode)
  {
  case MODE_READ:
    return OpenForReading(path);
  case MODE_READWRITE:
    return OpenWithFlags(path, O_RDWR | O_CREAT);
  case MODE_APPEND:
    return OpenWithFlags(path, O_WRONLY | O_APPEND | O_CREAT);
  default:
    Close();
    return lastError = EINVAL;
  }
}

int OSFILE::OpenForReading(const char* path)
{
  // Devices and FIFOs are not opened at all: opening one can block (a FIFO
  // without a writer) or act (some devices do on open).
  struct stat info;
  int refusal = path && ::stat(path, &info) == 0 ? RefusalFor(info) : 0;
  if (refusal == NOT_REGULAR)
  {
    Close();
    return lastError = refusal;
  }
  // Without blocking, in case the path changed since; then checked again.
  int code = OpenWithFlags(path, O_RDONLY | O_NONBLOCK);
  if (code != 0)
    return code;
  if (fstat(handle, &info) != 0 || RefusalFor(info) != 0 || IsPseudoFileSystem(handle))
  {
    Close();
    return lastError = NOT_REGULAR;
  }
  fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int OSFILE::OpenWithFlags(const char* path, int flags)
{
  // A handle still open would leak: the new open replaces it.
  Close();
  if (!path)
    return lastError = EINVAL;
  int fd;
  do
    fd = ::open(path, flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return lastError = errno;
  // Opening a folder succeeds here but not on other systems; refuse it.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
  {
    ::close(fd);
    return lastError = EISDIR;
  }
  handle = fd;
  lastError = 0;
  return 0;
}

int OSFILE::Close()
{
  if (handle < 0)
    return 0;
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried.
  int result = ::close(handle) == 0 ? 0 : errno;
  handle = -1;
  return result;
}

uint32_t OSFILE::Read(void* buffer, uint32_t count)
{
  lastError = 0;
  if (handle < 0)
  {
    lastError = EBADF;
    return 0;
  }
  uint32_t done = 0;
  while (done < count)
  {
    ssize_t n = ::read(handle, (char*)buffer + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      lastError = errno;
      break;
    }
    if (n == 0)
      break;
    done += (uint32_t)n;
  }
  return done;
}

int OSFILE::Write(const void* buffer, uint32_t count)
{
  if (handle < 0)
    return lastError = EBADF;
  uint32_t done = 0;
  while (done < count)
  {
    ssize_t n = ::write(handle, (const char*)buffer + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return lastError = (n < 0 ? errno : EIO);
    done += (uint32_t)n;
  }
  return 0;
}

int64_t OSFILE::Seek(int64_t distance, int origin)
{
  if (handle < 0)
    return -1;
  int whence = origin == ORIGIN_BEGIN ? SEEK_SET : origin == ORIGIN_CURRENT ? SEEK_CUR : SEEK_END;
  off_t position = ::lseek(handle, (off_t)distance, whence);
  if (position < 0)
  {
    lastError = errno;
    return -1;
  }
  return (int64_t)position;
}

int64_t OSFILE::GetPosition()
{
  return Seek(0, ORIGIN_CURRENT);
}

int64_t OSFILE::QuerySize()
{
  struct stat info;
  if (handle < 0 || fstat(handle, &info) != 0)
    return -1;
  return (int64_t)info.st_size;
}

bool OSFILE::ReadWhole(const char* path, size_t maxBytes, std::string& text, std::string& why)
{
  OSFILE file;
  int code = file.Open(path, MODE_READ);
  if (code != 0)
  {
    why = code == NOT_REGULAR ? "not a regular file" : KOPENREASON::Of(code, GetErrorText(code));
    return false;
  }
  int64_t size = file.QuerySize();
  if (size < 0 || (uint64_t)size > maxBytes)
  {
    why = "size unknown or above the limit";
    return false;
  }
  text.assign((size_t)size, '\0');
  uint32_t read = size ? file.Read(&text[0], (uint32_t)size) : 0;
  if (file.GetLastError() != 0)
  {
    why = "cannot read: " + GetErrorText(file.GetLastError());
    return false;
  }
  text.resize(read);
  return true;
}

bool OSFILE::Exists(const char* path)
{
  struct stat info;
  return path && ::stat(path, &info) == 0;
}

std::string OSFILE::GetErrorText(int code)
{
  char text[256];
  // GNU strerror_r returns the message, which need not be in the buffer.
  const char* message = strerror_r(code, text, sizeof(text));
  return message ? message : "";
}
