// ".mopra" model descriptions over a skinned model, an animation file and a
// static model of the test data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "fuzz/fuzztempfile.h"
#include "tests/entity/modelfiles.h"

namespace
{
// Ends in a slash once initialised, so file names are appended directly.
std::string folder;

void CopyFixture(const char* name, const std::string& as)
{
  // This overload throws when the copy fails, so a missing fixture stops the run before the first
  // input.
  std::filesystem::copy_file(std::string(MOPRA_FUZZ_FBX_DATA) + "/" + name, folder + as,
                             std::filesystem::copy_options::overwrite_existing);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  // The folder must be set before the graphics root and the copies below, which use it.
  folder = FuzzFolder() + "/";
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::SetGraphicsRoot(folder);
  CopyFixture("skinned.fbx", "hero.fbx");
  CopyFixture("skinned-back.fbx", "run.fbx");
  CopyFixture("quad.fbx", "static.fbx");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // LoadModel runs. Opening truncates, so a shorter input keeps no tail of the previous one.
  std::ofstream(folder + "fuzz.mopra", std::ios::binary).write((const char*)data, (std::streamsize)size);
  MOPRA::MODEL::LoadModel("fuzz.mopra", 0);
  MODELFILES::DeleteLoaded();
  return 0;
}
