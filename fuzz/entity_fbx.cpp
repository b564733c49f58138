// FBX text models, read as a whole model (mode 3) and as an animation
// file (mode 2) into the same object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "graphics/mopraprogramlibrary.h"
#include "images/mopraimagecache.h"

// The texture cache's graphics root is kept for the process: set before the
// first input, so that libFuzzer does not take it for a leak and run that
// input twice.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  KLOGSINK::SetWriter([](const char*, int, const char*) {});
  MOPRA::TEXTURECACHE::GetInstance();
  MOPRA::TEXTURECACHE::DelInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string_view text((const char*)data, size);
  MOPRA::OBJECT* object = nullptr;
  {
    MOPRA::MODEL reader;
    reader.SetFileName("fuzz.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    object = reader.ParseDocument(text, "fuzz");
  }
  if (object)
  {
    MOPRA::MODEL reader;
    reader.SetFileName("fuzz.fbx");
    reader.SetReadMode(2);
    reader.SetResult(object);
    reader.CreateRootNode(1);
    reader.ParseDocument(text, "fuzz");
  }
  MOPRA::OBJECT::DeleteAll();
  MOPRA::ANIMATION::DeleteAll();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
  MOPRA::MESH::DeleteAll();
  // Materials, textures and program records the file made.
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  MOPRA::PROGRAMLIBRARY::DeleteAll();
  return 0;
}
