// The settings file reader, both forms, through a real file in a temporary
// resource folder. The first byte picks the form: even INI, odd JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/grpstring.h"
#include "platform/grpconfig.h"
#include "platform/pathmanager.h"

namespace
{
std::string Folder()
{
  static std::string folder;
  if (folder.empty())
  {
    char pattern[] = "/tmp/mopra-fuzz-settings-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
    GRPSTRING base(folder.c_str());
    PATHMANAGER::GetInstance()->SetBasePath(base.Get());
  }
  return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const char* name = (data[0] & 1) ? "fuzz.json" : "fuzz.ini";
  std::string path = Folder() + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data + 1, 1, size - 1, file);
  fclose(file);

  GRPCONFIG config;
  config.Load(name);
  int width = 0, height = 0;
  config.GetResolution(width, height);
  config.IsFullScreen();
  config.GetMultisampling();
  return 0;
}
