#include "platform/os/osfile.h"

#include <cerrno>
#include <cstring> // strerror_r
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return OpenWithFlags(path, O_RDONLY);
  case MODE_READWRITE:
    return OpenWithFlags(path, O_RDWR | O_CREAT);
  case MODE_APPEND:
    return OpenWithFlags(path, O_WRONLY | O_APPEND | O_CREAT);
  default:
    Close();
    return lastError = EINVAL;
  }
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

const void* OSFILE::Map(size_t size)
{
  if (handle < 0 || !size)
    return nullptr;
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, handle, 0);
  if (bytes == MAP_FAILED)
  {
    lastError = errno;
    return nullptr;
  }
  return bytes;
}

void OSFILE::Unmap(const void* bytes, size_t size)
{
  if (bytes)
    ::munmap(const_cast<void*>(bytes), size);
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
