/*
 * Keeps an owned heap block that is replaced when it must grow, with Add and Set both getting
 * their room through Resize.
 */
#include "foundation/kbuffer.h"

#include <cstdint> // uintptr_t
#include <cstring> // memcpy, memmove, memset
#include <new>     // nothrow

KBUFFER::KBUFFER(int n)
{
  if (n > 0)
    Resize((uint32_t)n);
}

KBUFFER::~KBUFFER()
{
  Delete();
}

bool KBUFFER::Resize(uint32_t n)
{
  if (n > capacity)
  {
    uint8_t* grown = new (std::nothrow) uint8_t[n]();
    if (!grown)
      return false;
    // The old bytes are copied before their block is freed.
    if (size)
      memcpy(grown, data, size);
    delete[] data;
    data = grown;
    capacity = n;
  }
  else if (data)
    memset(data + n, 0, capacity - n);
  size = n;
  position = 0;
  if (size && position >= size)
    position = size - 1;
  return true;
}

// Bytes of this buffer move with it when it grows.
int64_t KBUFFER::OffsetOf(const uint8_t* bytes) const
{
  const uintptr_t at = (uintptr_t)bytes, start = (uintptr_t)data;
  return bytes && data && at >= start && at < start + capacity ? (int64_t)(at - start) : -1;
}

bool KBUFFER::Add(const uint8_t* bytes, uint32_t n)
{
  uint32_t old = size;
  // Taken before Resize, which may free the block that bytes points into; the offset finds them
  // again in the new one.
  int64_t own = OffsetOf(bytes);
  if (n > UINT32_MAX - old || !Resize(old + n) || !data || (n == 0 && size == 0))
    return false;
  if (n && bytes)
    memmove(data + old, own >= 0 ? data + own : bytes, n);
  return true;
}

bool KBUFFER::Set(const uint8_t* bytes, uint32_t n)
{
  int64_t own = OffsetOf(bytes);
  // Set never shrinks: 3 bytes written to a buffer of 10 leave the size at 10 and the last 7 bytes
  // as they were.
  if (size < n && !Resize(n))
    return false;
  if (!data || n == 0)
    return false;
  if (bytes)
    memmove(data, own >= 0 ? data + own : bytes, n);
  return true;
}

bool KBUFFER::Delete()
{
  delete[] data;
  data = nullptr;
  size = 0;
  capacity = 0;
  position = 0;
  return true;
}
