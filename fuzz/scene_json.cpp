// JSON scene descriptions read into their plain record (nothing is made).
#include <cstddef>
#include <cstdint>
#include <string>

#include "entity/moprascenedescription.h"
#include "foundation/klogsink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  MOPRA::SCENEDESCRIPTION description;
  std::string failure;
  description.Read(std::string((const char*)data, size), failure);
  return 0;
}
