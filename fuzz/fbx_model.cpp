// The FBX model reader over arbitrary bytes, with a target of its own.
#include "fuzz/fuzzfbxreader.h"
#include "import/grpmodelfbx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return FuzzFbxReader<GRPMODELFBX>(data, size);
}
