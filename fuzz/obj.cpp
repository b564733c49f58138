// The OBJ reader and its material-library reader over arbitrary text: the
// input up to its first zero byte is the OBJ file, the rest its MTL file.
#include <cstddef>
#include <cstdint>
#include <cstring> // memchr
#include <string_view>

#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "import/grpfile3dobj.h"
#include "platform/moprafactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool registered = (MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make), true);
  (void)registered;
  const char* text = (const char*)data;
  const char* zero = (const char*)memchr(text, 0, size);
  std::string_view obj(text, zero ? (size_t)(zero - text) : size);
  std::string_view mtl = zero ? std::string_view(zero + 1, size - obj.size() - 1) : std::string_view();

  GRPFILE3DOBJ reader;
  reader.LoadMaterialsText(mtl, GRPSTRING(u"fuzz.obj"));
  GRPOBJECT* object = new GRPOBJECT();
  reader.SetObject(object);
  reader.LoadText(obj, u"fuzz.obj");
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}
