#ifndef MOPRA_PLATFORM_OS_OSFILE_H
#define MOPRA_PLATFORM_OS_OSFILE_H

#include <cerrno> // ENODEV
#include <cstddef>
#include <cstdint>
#include <string>

// A file handle of the operating system. Paths are UTF-8. Operations that can
// fail report 0 for success and the system's error code (errno) otherwise.
class OSFILE
{
public:
  // Open modes: read an existing file; read and write, created when missing;
  // append, created when missing (every write lands at the end).
  enum MODE
  {
    MODE_READ = 0,
    MODE_READWRITE = 1,
    MODE_APPEND = 2
  };
  // Seek origins; any other value counts from the end.
  enum ORIGIN
  {
    ORIGIN_BEGIN = 0,
    ORIGIN_CURRENT = 1
  };

  OSFILE() = default;
  ~OSFILE();
  OSFILE(const OSFILE&) = delete;
  OSFILE& operator=(const OSFILE&) = delete;

  // The refusal of a file that is not a regular one (a FIFO, a device, a
  // socket, a file of /proc or /sys) when opening for reading.
  static const int NOT_REGULAR = ENODEV;

  // Read and write, an existing file emptied.
  int Create(const char* path);
  // A folder is refused (EISDIR); reading refuses NOT_REGULAR files without
  // waiting on them; an unknown mode gives EINVAL.
  int Open(const char* path, int mode);
  // The handle is released even when the system reports an error.
  int Close();
  bool IsOpen() const { return handle >= 0; }

  // Reads until count bytes, the end of the file or an error; returns the
  // bytes read. The error, when there was one, is kept in GetLastError; a
  // read without one leaves 0 there.
  uint32_t Read(void* buffer, uint32_t count);
  // Writes all count bytes; 0 or the error code.
  int Write(const void* buffer, uint32_t count);
  // New position, or -1 when the seek fails.
  int64_t Seek(int64_t distance, int origin);
  int64_t GetPosition();
  // Size in bytes of the open file, or -1.
  int64_t QuerySize();
  int GetLastError() const { return lastError; }

  // The whole regular file at path, at most maxBytes, opened as Open reads
  // (special files refused at once); false with the reason otherwise.
  static bool ReadWhole(const char* path, size_t maxBytes, std::string& text, std::string& why);
  // True for an existing file or folder.
  static bool Exists(const char* path);
  // The system's message for an error code.
  static std::string GetErrorText(int code);

private:
  int handle = -1;
  int lastError = 0;

  int OpenWithFlags(const char* path, int flags);
  int OpenForReading(const char* path);
};

#endif
