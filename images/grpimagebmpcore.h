#ifndef MOPRA_IMAGES_GRPIMAGEBMPCORE_H
#define MOPRA_IMAGES_GRPIMAGEBMPCORE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// OS/2 1.x bitmaps (a 12-byte header, colour entries of 3 bytes) with a
// colour table. stb_image 2.27 counts their entries as for a 40-byte header
// and reads the pixels from the wrong place; the same picture written with
// a 40-byte header and 4-byte entries decodes right.
class GRPIMAGEBMPCORE
{
public:
  // Entries of the colour table between the header and the pixels (at most
  // 256); 0 when the data is no such bitmap.
  static int CountEntries(const uint8_t* data, size_t size);
  // The picture with a 40-byte header; false, leaving widened empty, when
  // the data is no such bitmap.
  static bool Widen(const uint8_t* data, size_t size, std::vector<uint8_t>& widened);
};

#endif
