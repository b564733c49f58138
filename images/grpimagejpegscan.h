#ifndef MOPRA_IMAGES_GRPIMAGEJPEGSCAN_H
#define MOPRA_IMAGES_GRPIMAGEJPEGSCAN_H

#include <cstddef>
#include <cstdint>

// A walk over the marker segments of a JPEG file before stb_image 2.27
// decodes it. stb_image decodes with whatever an undefined table's memory
// holds, leaves blocks that no scan reaches unset, and invents the rest of a
// picture whose data runs out; the walk refuses such files.
class GRPIMAGEJPEGSCAN
{
public:
  // Offset just past the start-of-image marker (fill bytes may come first,
  // as stb_image allows), or 0 when the data is not a JPEG file.
  static size_t FindStart(const uint8_t* data, size_t size);
  // Null when fine, else the reason.
  static const char* Check(const uint8_t* data, size_t size);
};

#endif
