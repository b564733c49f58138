#include "platform/windows/grpwindowsfile.h"

#include <algorithm> // std::min
#include <cerrno>    // EINVAL
#include <cstdint>   // UINT32_MAX
#include <string>

namespace
{
std::string ToPath(const char16_t* path)
{
  return path ? GRPSTRING(path).ConvertToStdString() : std::string();
}
} // namespace

GRPWINDOWSFILE::~GRPWINDOWSFILE()
{
  Close();
}

int GRPWINDOWSFILE::Create(const char16_t* path)
{
  int code = handle.Create(ToPath(path).c_str());
  open = code == 0;
  return code;
}

int GRPWINDOWSFILE::Open(const char16_t* path, int mode)
{
  size = 0;
  int code = handle.Open(ToPath(path).c_str(), mode);
  if (code != 0)
  {
    errorText.ConvertFromUTF8(code == OSFILE::NOT_REGULAR ? "not a regular file" : OSFILE::GetErrorText(code));
    open = false;
    return code;
  }
  open = true;
  this->path.Set(path);
  size = QuerySize();
  Seek(0, mode == MODE_APPEND ? ORIGIN_END : ORIGIN_BEGIN);
  return 0;
}

int GRPWINDOWSFILE::Close()
{
  open = false;
  return handle.Close();
}

bool GRPWINDOWSFILE::Exists(const char16_t* path)
{
  return OSFILE::Exists(ToPath(path).c_str());
}

uint32_t GRPWINDOWSFILE::QuerySize()
{
  if (size != 0)
    return size;
  int64_t bytes = handle.QuerySize();
  if (bytes < 0)
    return 0;
  // Above 4 GiB - 1 the largest size, so that every size limit refuses it.
  size = (uint32_t)std::min<int64_t>(bytes, UINT32_MAX);
  return size;
}

uint32_t GRPWINDOWSFILE::Read(void* buffer, uint32_t count)
{
  readError = 0;
  if (!buffer)
    return 0;
  uint32_t got = handle.Read(buffer, count);
  if (got < count && handle.GetLastError())
  {
    readError = handle.GetLastError();
    errorText.ConvertFromUTF8(OSFILE::GetErrorText(readError));
  }
  return got;
}

int GRPWINDOWSFILE::Write(const void* buffer, uint32_t count)
{
  if (!buffer && count)
    return EINVAL;
  return handle.Write(buffer, count);
}

int64_t GRPWINDOWSFILE::Seek(int64_t distance, int origin)
{
  int64_t position = handle.Seek(distance, origin);
  return position < 0 ? 0 : position;
}

uint64_t GRPWINDOWSFILE::GetPosition()
{
  int64_t position = handle.GetPosition();
  return position < 0 ? 0 : (uint64_t)position;
}
