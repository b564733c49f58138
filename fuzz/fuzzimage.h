#ifndef MOPRA_FUZZ_FUZZIMAGE_H
#define MOPRA_FUZZ_FUZZIMAGE_H

// What the image fuzz targets check of a decoded picture: its sizes match
// its buffers. A broken invariant aborts, which libFuzzer reports as a crash
// with its input.
#include <cstddef>
#include <cstdlib>

#include <sanitizer/allocator_interface.h>

#include "images/grpimage.h"
#include "images/mopraimage.h"

namespace FUZZIMAGE
{
inline void Check(bool holds)
{
  if (!holds)
    abort();
}

// A heap block (the sanitizer knows every block's size) of at least bytes.
inline void CheckHolds(const void* buffer, size_t bytes)
{
  Check(buffer && __sanitizer_get_ownership(buffer) && __sanitizer_get_allocated_size(buffer) >= bytes);
}

// A format the class does not draw loads as an empty picture: no size and
// no buffer.
inline void CheckSizes(GRPIMAGE* image)
{
  size_t element = image->IsFloat() ? sizeof(float) : 1;
  Check(image->GetWidth() >= 0 && image->GetHeight() >= 0);
  Check((size_t)image->GetSize() * element == image->GetFrameBytes());
  Check((image->GetBufferCount() > 0) == (image->GetFrameBytes() > 0));
  for (int i = 0; i < image->GetBufferCount(); i++)
    CheckHolds(image->GetFrame(i), image->GetFrameBytes());
}

// An image without frames was not decoded.
inline void CheckFrames(const MOPRA::IMAGE& image)
{
  if (image.frames.size == 0)
    return;
  Check(image.width > 0 && image.height > 0 && image.channels > 0);
  for (uint32_t i = 0; i < image.frames.size; i++)
    CheckHolds(image.frames[i], image.GetFrameBytes());
}
} // namespace FUZZIMAGE

#endif
