#include "foundation/kjsonfile.h"

#include <cstdio> // fopen, fread
#include <cstring> // strlen

#include "foundation/klogsink.h"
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

std::string KJSONFILE::ReadFile() const
{
  FILE* file = fopen(path.c_str(), "rb");
  if (!file)
  {
    KLOGSINK::Log("KJSONFILE::ReadFile", 4, "cannot open %s", path.c_str());
    return std::string();
  }
  long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  if (length < 0 || (size_t)length > KREADERLIMITS::JSON_MAX_FILE_BYTES || fseek(file, 0, SEEK_SET) != 0)
  {
    fclose(file);
    KLOGSINK::Log("KJSONFILE::ReadFile", 4, "%s: size unknown or above the limit", path.c_str());
    return std::string();
  }
  std::string text((size_t)length, '\0');
  size_t read = length ? fread(&text[0], 1, (size_t)length, file) : 0;
  fclose(file);
  text.resize(read);
  text.resize(strlen(text.c_str())); // cut at the first zero byte
  JoinCRLF(text);
  return text;
}

KJSONNODE KJSONFILE::Load() const
{
  return KJSONNODE::Parse(ReadFile());
}
