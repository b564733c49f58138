// The FBX text reader over arbitrary bytes, with a target of its own.
#include "fuzz/fuzzfbxreader.h"
#include "import/grpfile3dfbx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return FuzzFbxReader<GRPFILE3DFBX>(data, size);
}
