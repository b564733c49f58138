#ifndef MOPRA_IMAGES_GRPIMAGECURSOR_H
#define MOPRA_IMAGES_GRPIMAGECURSOR_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A cursor over encoded bytes that cannot step past the end; the structure
// walks of the image readers use it.
class GRPIMAGECURSOR
{
public:
  GRPIMAGECURSOR(const uint8_t* bytes, size_t length, size_t start = 0)
      : b(bytes), n(length), p(start < length ? start : length)
  {
  }
  bool Has(uint64_t count) const { return count <= n - p; }
  bool Skip(uint64_t count)
  {
    if (!Has(count))
      return false;
    p += (size_t)count;
    return true;
  }
  // Next byte, or -1 at the end.
  int Byte() { return p < n ? b[p++] : -1; }
  const uint8_t* Here() const { return b + p; }
  size_t Position() const { return p; }
  bool AtEnd() const { return p >= n; }

  // Little-endian numbers read from bytes and written to the end of a list.
  static uint32_t LE16(const uint8_t* at) { return at[0] | (uint32_t)at[1] << 8; }
  static uint32_t LE32(const uint8_t* at) { return LE16(at) | LE16(at + 2) << 16; }
  static void PutLE16(std::vector<uint8_t>& out, uint32_t value)
  {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
  }
  static void PutLE32(std::vector<uint8_t>& out, uint32_t value)
  {
    PutLE16(out, value & 0xFFFF);
    PutLE16(out, value >> 16);
  }

private:
  const uint8_t* b;
  size_t n;
  size_t p;
};

#endif
