#ifndef MOPRA_FOUNDATION_KBUFFER_H
#define MOPRA_FOUNDATION_KBUFFER_H

#include <cstdint>

// A growable block of bytes. The block has exactly the capacity asked for;
// bytes between the size and the capacity are zero after every resize.
// Every resize puts the read position kept for users back to 0.
class KBUFFER
{
public:
  KBUFFER() = default;
  explicit KBUFFER(int size);
  KBUFFER(const KBUFFER&) = delete;
  KBUFFER& operator=(const KBUFFER&) = delete;
  virtual ~KBUFFER();

  uint8_t* Get() const { return data; }
  uint32_t GetSize() const { return size; }
  uint32_t GetCapacity() const { return capacity; }
  uint32_t GetPosition() const { return position; }
  void SetPosition(uint32_t at) { position = at; }

  // Shrinking keeps the block and zeroes what falls outside; growing makes
  // a new block of exactly n bytes. False (nothing changed) when the block
  // cannot be made.
  bool Resize(uint32_t n);
  // Appends n bytes; false when the buffer cannot grow or nothing is added
  // to an empty buffer.
  bool Add(const uint8_t* bytes, uint32_t n);
  // Writes n bytes at the start, growing to n first when smaller. Add and
  // Set take bytes of this buffer too.
  bool Set(const uint8_t* bytes, uint32_t n);
  bool Delete();

private:
  // Where bytes lie in the block, or -1 when they are not this buffer's.
  int64_t OffsetOf(const uint8_t* bytes) const;

  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;
  uint32_t position = 0;
};

#endif
