#include "foundation/kjsonfile.h"

#include <cerrno> // errno
#include <cstdio> // fopen, fread
#include <cstring> // strlen
#include <filesystem> // status
#include <system_error>

#include "foundation/klogsink.h"
#include "foundation/kopenreason.h"
#include "foundation/kreaderlimits.h"

namespace
{
// Text mode as the engine's files were written for: a CR LF pair is one LF.
void JoinCRLF(std::string& text)
{
  size_t out = 0;
  for (size_t i = 0; i < text.size(); i++)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      text[out++] = text[i];
  text.resize(out);
}
} // namespace

namespace
{
KJSONFILE::READER reader = nullptr;

bool ReadWithCLibrary(const std::string& path, size_t maxBytes, std::string& text, std::string& why)
{
  // A FIFO or a device is not opened: opening a FIFO waits for a writer.
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!error && !std::filesystem::is_regular_file(status))
  {
    why = "not a regular file";
    return false;
  }
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
  {
    why = KOPENREASON::Of(errno);
    return false;
  }
  long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  if (length < 0 || (size_t)length > maxBytes || fseek(file, 0, SEEK_SET) != 0)
  {
    fclose(file);
    why = "size unknown or above the limit";
    return false;
  }
  text.assign((size_t)length, '\0');
  size_t read = length ? fread(&text[0], 1, (size_t)length, file) : 0;
  fclose(file);
  text.resize(read);
  return true;
}
} // namespace

void KJSONFILE::SetReader(READER given)
{
  reader = given;
}

std::string KJSONFILE::ReadFile() const
{
  std::string text, why;
  if (!(reader ? reader : ReadWithCLibrary)(path, KREADERLIMITS::JSON_MAX_FILE_BYTES, text, why))
  {
    KLOGSINK::Log("KJSONFILE::ReadFile", 4, "%s: %s", path.c_str(), why.c_str());
    return std::string();
  }
  text.resize(strlen(text.c_str())); // cut at the first zero byte
  JoinCRLF(text);
  return text;
}

KJSONNODE KJSONFILE::Load() const
{
  return KJSONNODE::Parse(ReadFile());
}
