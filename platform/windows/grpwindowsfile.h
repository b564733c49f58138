#ifndef MOPRA_PLATFORM_WINDOWS_GRPWINDOWSFILE_H
#define MOPRA_PLATFORM_WINDOWS_GRPWINDOWSFILE_H

#include "platform/grpfile.h"
#include "platform/os/osfile.h"

// The platform file over the system's file handle.
class GRPWINDOWSFILE : public GRPFILE
{
public:
  GRPWINDOWSFILE() = default;
  ~GRPWINDOWSFILE() override;

  int Create(const char16_t* path) override;
  using GRPFILE::Open;
  int Open(const char16_t* path, int mode) override;
  int Close() override;
  bool Exists(const char16_t* path) override;
  uint32_t QuerySize() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  int Write(const void* buffer, uint32_t count) override;
  int64_t Seek(int64_t distance, int origin) override;
  uint64_t GetPosition() override;

private:
  OSFILE handle;
};

#endif
