// The JSON document reader over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/kjsonnode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KJSONNODE root = KJSONNODE::Parse(std::string((const char*)data, size));
  // Walk what was read through the accessors the engine uses.
  for (uint32_t i = 0; KJSONNODE* child = root.GetChild(i); i++)
  {
    child->GetInt();
    child->GetFloat();
    child->GetBoolean();
    for (KJSONNODE& item : child->items)
      item.GetUnsignedLongLong();
  }
  return 0;
}
