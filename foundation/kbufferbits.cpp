#include "foundation/kbufferbits.h"

bool KBUFFERBITS::IsInside() const
{
  return buffer && buffer->Get() && byte < buffer->GetSize();
}

bool KBUFFERBITS::IsEnd() const
{
  return !IsInside();
}

void KBUFFERBITS::NextBit()
{
  if (--bitsLeft == 0)
  {
    byte++;
    bitsLeft = 8;
  }
}

uint32_t KBUFFERBITS::GetBit()
{
  uint32_t bit = IsInside() ? (buffer->Get()[byte] >> (bitsLeft - 1)) & 1 : 0;
  NextBit();
  return bit;
}

uint32_t KBUFFERBITS::GetBits(uint32_t n)
{
  if (n > 32)
    n = 32;
  uint32_t bits = 0;
  for (uint32_t i = 0; i < n; i++)
    bits = (bits << 1) | GetBit();
  return bits;
}

uint32_t KBUFFERBITS::PeekBits(uint32_t n)
{
  uint64_t savedByte = byte;
  uint32_t savedBits = bitsLeft;
  uint32_t bits = GetBits(n);
  byte = savedByte;
  bitsLeft = savedBits;
  return bits;
}

uint32_t KBUFFERBITS::PeekBit()
{
  return PeekBits(1);
}

void KBUFFERBITS::SkipBits(uint32_t n)
{
  // As n single steps, in one: a count read from a stream may be large.
  uint64_t bits = (uint64_t)(8 - bitsLeft) + n;
  byte += bits / 8;
  bitsLeft = 8 - (uint32_t)(bits % 8);
}

uint32_t KBUFFERBITS::GetUE()
{
  // Leading zeros up to the first 1, at most 32 of them, and no further
  // than the end of the data; the stopping bit is consumed.
  uint32_t zeros = 0;
  while (GetBit() == 0 && zeros <= 31 && !IsEnd())
    zeros++;
  uint32_t power = 1u << (zeros % 32);
  return GetBits(zeros) + power - 1;
}

int32_t KBUFFERBITS::GetSE()
{
  uint64_t k = GetUE();
  return k % 2 ? (int32_t)(uint32_t)((k + 1) / 2) : (int32_t)(0 - (uint32_t)(k / 2));
}

void KBUFFERBITS::SetPosition(uint32_t byteIndex, uint32_t bit)
{
  byte = byteIndex;
  bitsLeft = bit < 8 ? 8 : 1;
}

void KBUFFERBITS::PutBit(uint32_t bit)
{
  if (IsInside())
  {
    uint8_t mask = (uint8_t)(1u << (bitsLeft - 1));
    uint8_t& target = buffer->Get()[byte];
    target = (uint8_t)((target & ~mask) | (bit & 1 ? mask : 0));
  }
  NextBit();
}

void KBUFFERBITS::PutBits64(uint32_t n, uint64_t value)
{
  for (uint32_t i = n; i > 0; i--)
    PutBit((uint32_t)(value >> (i - 1)) & 1);
}

void KBUFFERBITS::PutBits(uint32_t n, uint32_t value)
{
  PutBits64(n > 32 ? 32 : n, value);
}

void KBUFFERBITS::PutUE(uint32_t value)
{
  PutUE64(value);
}

void KBUFFERBITS::PutUE64(uint64_t value)
{
  // value + 1 in b bits after b - 1 zeros; counted in 64 bits so that the
  // largest value (whose value + 1 needs 33 bits) is written too.
  uint64_t code = value + 1;
  uint32_t length = 0;
  for (uint64_t rest = code; rest; rest >>= 1)
    length++;
  PutBits64(length - 1, 0);
  PutBits64(length, code);
}

void KBUFFERBITS::PutSE(int32_t value)
{
  // The smallest value maps to 2^32, beyond 32 bits.
  int64_t v = value;
  PutUE64((uint64_t)(v > 0 ? 2 * v - 1 : -2 * v));
}
