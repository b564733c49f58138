#ifndef MOPRA_FOUNDATION_KBUFFERBITS_H
#define MOPRA_FOUNDATION_KBUFFERBITS_H

#include <cstdint>

#include "foundation/kbuffer.h"

// Reads and writes the bits of a KBUFFER, most significant bit first, with
// the Exp-Golomb codes of ITU-T H.264 clause 9.1. Outside the data it reads
// zeros and writes nothing, and keeps advancing: it never fails.
//
// The reader keeps a byte index into the buffer's data: the buffer must not
// be resized while a reader over it is in use.
class KBUFFERBITS
{
public:
  explicit KBUFFERBITS(KBUFFER* buffer) : buffer(buffer) {}
  virtual ~KBUFFERBITS() = default;

  //--- reading
  uint32_t GetBit();
  // n bits (at most 32), the first read the most significant; 0 for n = 0.
  uint32_t GetBits(uint32_t n);
  uint32_t PeekBits(uint32_t n);
  uint32_t PeekBit();
  uint32_t GetUE(); // ue(v)
  int32_t GetSE();  // se(v)
  void SkipBit() { NextBit(); }
  void SkipBits(uint32_t n);

  //--- position
  // The byte at that index becomes the current one, with 8 bits left when
  // bit is below 8 and 1 otherwise.
  void SetPosition(uint32_t byteIndex, uint32_t bit);
  bool IsByteAligned() const { return bitsLeft == 8; }
  bool IsEnd() const;
  bool IsExhausted() const { return IsEnd() && bitsLeft < 8; }
  // Bits already read from the current byte.
  uint32_t GetBitOffset() const { return 8 - bitsLeft; }
  // Index of the current byte from the start of the data.
  uint64_t GetByteOffset() const { return byte; }

  //--- writing
  void PutBit(uint32_t bit);
  // The low n bits of value (n at most 32), most significant first.
  void PutBits(uint32_t n, uint32_t value);
  void PutUE(uint32_t value);
  void PutSE(int32_t value);

private:
  KBUFFER* buffer;
  uint64_t byte = 0;     // index of the current byte; may run past the end
  uint32_t bitsLeft = 8; // 8 down to 1: the next bit is bit bitsLeft - 1

  bool IsInside() const;
  void NextBit();
  void PutBits64(uint32_t n, uint64_t value);
  void PutUE64(uint64_t value);
};

#endif
