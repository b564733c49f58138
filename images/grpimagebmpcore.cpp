/*
 * Rewrites an OS/2 bitmap in memory under a longer header. CountEntries checks the headers and
 * sizes the colour table; Widen reads no field until that check has passed, then appends the new
 * headers, the padded table and the unchanged pixel bytes in file order.
 */
#include "images/grpimagebmpcore.h"

#include "images/grpimagecursor.h"

namespace
{
const size_t FILE_HEADER_BYTES = 14;
const uint32_t CORE_HEADER_BYTES = 12;
const uint32_t INFO_HEADER_BYTES = 40;

typedef GRPIMAGECURSOR CURSOR;
} // namespace

int GRPIMAGEBMPCORE::CountEntries(const uint8_t* data, size_t size)
{
  const size_t table = FILE_HEADER_BYTES + CORE_HEADER_BYTES;
  if (!data || size < table || data[0] != 'B' || data[1] != 'M' || CURSOR::LE32(data + 14) != CORE_HEADER_BYTES)
    return 0;
  uint32_t offset = CURSOR::LE32(data + 10), bpp = CURSOR::LE16(data + 24);
  if ((bpp != 1 && bpp != 4 && bpp != 8) || offset < table || offset > size)
    return 0;
  // A 4-bit file with its pixels at 74 has (74 - 26) / 3 = 16 entries. A larger gap is capped at
  // what the depth can index, and a gap under 3 bytes counts as no table.
  uint32_t entries = (offset - (uint32_t)table) / 3;
  return (int)(entries < (1u << bpp) ? entries : (1u << bpp));
}

bool GRPIMAGEBMPCORE::Widen(const uint8_t* data, size_t size, std::vector<uint8_t>& widened)
{
  widened.clear();
  int entries = CountEntries(data, size);
  if (entries == 0)
    return false;
  const uint32_t offset = CURSOR::LE32(data + 10);
  const uint32_t pixels = (uint32_t)(FILE_HEADER_BYTES + INFO_HEADER_BYTES) + 4 * (uint32_t)entries;
  // The subtraction cannot wrap, because CountEntries refused an offset beyond the size.
  widened.reserve(pixels + (size - offset));
  widened.insert(widened.end(), data, data + 2);
  CURSOR::PutLE32(widened, (uint32_t)(pixels + (size - offset)));
  CURSOR::PutLE32(widened, 0);
  CURSOR::PutLE32(widened, pixels);
  CURSOR::PutLE32(widened, INFO_HEADER_BYTES);
  CURSOR::PutLE32(widened, CURSOR::LE16(data + 18)); // width
  CURSOR::PutLE32(widened, CURSOR::LE16(data + 20)); // height, rows bottom first
  CURSOR::PutLE16(widened, CURSOR::LE16(data + 22)); // planes
  CURSOR::PutLE16(widened, CURSOR::LE16(data + 24)); // bits per pixel
  for (int field = 0; field < 4; field++)
    CURSOR::PutLE32(widened, 0); // uncompressed, image size, resolution
  CURSOR::PutLE32(widened, (uint32_t)entries);
  CURSOR::PutLE32(widened, 0);
  for (int i = 0; i < entries; i++)
  {
    const uint8_t* entry = data + FILE_HEADER_BYTES + CORE_HEADER_BYTES + 3 * i;
    widened.insert(widened.end(), entry, entry + 3);
    widened.push_back(0);
  }
  // Copying from the old offset drops spare bytes after the table, which the new offset does not
  // count.
  widened.insert(widened.end(), data + offset, data + size);
  return true;
}
