// One image format through the image factory's class for its extension:
// decode from memory, then the texture-detail reduction and the flip; the
// sizes of a decoded image match its buffers.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzimage.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GRPIMAGE* image = GRPIMAGEMANAGER::CreateImageForName(MOPRA_FUZZ_IMAGE_NAME);
  if (!image)
    return 0;
  if (image->LoadFromData(data, size))
  {
    FUZZIMAGE::CheckSizes(image);
    image->ApplyTextureDetail(1);
    FUZZIMAGE::CheckSizes(image);
    image->FlipVertical();
    for (int i = 0; i < image->GetBufferCount(); i++)
      image->GetFrame(i);
  }
  delete image;
  return 0;
}
