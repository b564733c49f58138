// The settings file reader, both forms, through a real file in a temporary
// resource folder. The first byte picks the form: even INI, odd JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/grpstring.h"
#include "fuzz/fuzztempfile.h"
#include "platform/grpconfig.h"
#include "platform/pathmanager.h"

namespace
{
// The process's folder, set as the resource folder.
const std::string& Folder()
{
  static bool set = false;
  if (!set)
  {
    set = true;
    PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(FuzzFolder().c_str()).Get());
  }
  return FuzzFolder();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const char* name = (data[0] & 1) ? "fuzz.json" : "fuzz.ini";
  if (Folder().empty() || WriteFuzzFile(name, data + 1, size - 1).empty())
    return 0;

  GRPCONFIG config;
  config.Load(name);
  int width = 0, height = 0;
  config.GetResolution(width, height);
  config.IsFullScreen();
  config.GetMultisampling();
  return 0;
}
