#ifndef MOPRA_PLATFORM_GRPFILE_H
#define MOPRA_PLATFORM_GRPFILE_H

#include <cstdint>

#include "foundation/grpstring.h"

// A file of the platform. Made by a factory, owned by the caller. Operations
// that talk to the system report 0 for success and the system's error code
// otherwise. Paths are wide text; narrow paths are UTF-8.
class GRPFILE
{
public:
  enum MODE
  {
    MODE_READ = 0,      // an existing file
    MODE_READWRITE = 1, // opened or created, position at the start
    MODE_APPEND = 2     // opened or created, every write at the end
  };
  enum ORIGIN
  {
    ORIGIN_BEGIN = 0,
    ORIGIN_CURRENT = 1,
    ORIGIN_END = 2 // any other value counts from the end too
  };
  // Piece size of ReadAllText.
  static const uint32_t TEXT_PIECE = 200;

  GRPFILE();
  virtual ~GRPFILE();
  GRPFILE(const GRPFILE&) = delete;
  GRPFILE& operator=(const GRPFILE&) = delete;

  // Read and write; an existing file is emptied. Sets neither path nor size.
  virtual int Create(const char16_t* path) = 0;
  virtual int Open(const char* path, int mode);
  virtual int Open(const char16_t* path, int mode) = 0;
  virtual int Close() = 0;
  // True for an existing file or folder.
  virtual bool Exists(const char16_t* path) = 0;
  // Size of the open file, kept once known; 0 when unknown, 0xFFFFFFFF
  // above 4 GiB - 1.
  virtual uint32_t QuerySize() = 0;
  // Bytes read; 0 on failure.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  // Reads the file from the current position into the own buffer, followed by
  // a 0 byte right after the bytes actually read; returns their number.
  virtual uint32_t ReadAll();
  // Reads the rest as text in pieces; a 0 byte cuts the rest of its piece.
  virtual uint32_t ReadAllText();
  // Writes every byte; 0 or the error code.
  virtual int Write(const void* buffer, uint32_t count) = 0;
  // New position; 0 when the seek fails.
  virtual int64_t Seek(int64_t distance, int origin) = 0;
  virtual uint64_t GetPosition() = 0;

  virtual uint8_t* GetBuffer();
  // Hands the buffer to the caller, who frees it with delete[].
  virtual uint8_t* TakeBuffer();
  virtual uint32_t GetSize();
  // Bytes read into the buffer by the last whole-file read.
  uint32_t GetBufferSize() const { return bufferSize; }
  virtual const GRPSTRING* GetPath();
  // The last path component: a/b/c.png gives c.png.
  virtual GRPSTRING GetFileName();
  // The extension with its dot: a/b/c.png gives .png.
  virtual GRPSTRING GetExtension();
  // The system's message for the last failed Open, or for the last Read
  // that stopped on an error.
  virtual const GRPSTRING* GetErrorText();
  // The system's error code when the last Read stopped short of its count
  // on an error; 0 when it read all or reached the file's end (a file cut
  // while read).
  int GetReadError() const { return readError; }

  bool IsOpen() const { return open; }

protected:
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  bool open = false;
  GRPSTRING path;
  GRPSTRING errorText;
  uint32_t bufferSize = 0;
  int readError = 0;

  void ReplaceBuffer(uint8_t* bytes, uint32_t count);
};

#endif
