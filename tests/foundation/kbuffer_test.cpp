/*
 * Checks a growable byte buffer and the bit reader and writer that works on top of it. Each
 * KBUFFERBITS keeps its own position, so a test can write through one and read the same bytes from
 * the start through another. Two helpers turn texts of '0' and '1' into buffer bits and back, most
 * significant bit first. The edge cases are growth, overlapping sources, positions past the end
 * and the longest Exp-Golomb codes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/kbuffer.h"
#include "foundation/kbufferbits.h"

namespace
{
// A buffer holding the bits written as a text of '0' and '1'.
void Fill(KBUFFER& buffer, const char* bits)
{
  size_t n = strlen(bits);
  // Rounds up to whole bytes, so "010" takes one byte ending in five zeros. The loop below only
  // sets ones and relies on Resize having zeroed the new bytes.
  buffer.Resize((uint32_t)((n + 7) / 8));
  for (size_t i = 0; i < n; i++)
    if (bits[i] == '1')
      buffer.Get()[i / 8] |= (uint8_t)(0x80 >> (i % 8));
}

// Uses a reader of its own, which leaves a writer's position alone. Bits past the end come out as
// '0', so a count that is too large does not show as an error.
std::string Bits(KBUFFER& buffer, uint32_t count)
{
  KBUFFERBITS reader(&buffer);
  std::string out;
  for (uint32_t i = 0; i < count; i++)
    out += reader.GetBit() ? '1' : '0';
  return out;
}
} // namespace

TEST(KBUFFER, Resize)
{
  KBUFFER buffer(10);
  EXPECT_EQ(buffer.GetSize(), 10u);
  EXPECT_EQ(buffer.GetCapacity(), 10u);
  EXPECT_EQ(buffer.GetPosition(), 0u);
  for (uint32_t i = 0; i < 10; i++)
    EXPECT_EQ(buffer.Get()[i], 0);

  memset(buffer.Get(), 0xAB, 10);
  buffer.SetPosition(7);
  // Shrinking keeps the block, so the capacity stays 10, but it moves the position back to 0.
  EXPECT_TRUE(buffer.Resize(4));
  EXPECT_EQ(buffer.GetCapacity(), 10u);
  EXPECT_EQ(buffer.GetPosition(), 0u);
  // Bytes 4 to 9 still lie within the capacity and held 0xAB before; growing over them has to
  // clear them, or old content would come back.
  EXPECT_TRUE(buffer.Resize(10));
  const uint8_t expected[10] = {0xAB, 0xAB, 0xAB, 0xAB, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(buffer.Get(), expected, 10), 0);

  EXPECT_TRUE(buffer.Resize(0));
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_NE(buffer.Get(), nullptr);
  EXPECT_TRUE(buffer.Resize(12));
  EXPECT_EQ(buffer.GetCapacity(), 12u);
  EXPECT_EQ(buffer.Get()[0], 0);
  EXPECT_TRUE(buffer.Delete());
  EXPECT_EQ(buffer.Get(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
}

TEST(KBUFFER, AddAndSet)
{
  const uint8_t bytes[3] = {1, 2, 3};
  KBUFFER buffer;
  EXPECT_FALSE(buffer.Add(bytes, 0));
  EXPECT_TRUE(buffer.Add(bytes, 3));
  EXPECT_EQ(buffer.GetSize(), 3u);
  EXPECT_EQ(buffer.GetCapacity(), 3u);
  EXPECT_TRUE(buffer.Add(bytes, 2));
  const uint8_t five[5] = {1, 2, 3, 1, 2};
  EXPECT_EQ(memcmp(buffer.Get(), five, 5), 0);
  // An Add of no bytes succeeds here, though it failed above while the buffer was still empty.
  EXPECT_TRUE(buffer.Add(bytes, 0));
  EXPECT_FALSE(buffer.Add(bytes, UINT32_MAX)); // the size would wrap

  const uint8_t nine[1] = {9};
  // Set overwrites from the start and does not shorten: one byte written into five leaves the size
  // at 5.
  EXPECT_TRUE(buffer.Set(nine, 1));
  EXPECT_EQ(buffer.GetSize(), 5u);
  EXPECT_EQ(buffer.Get()[0], 9);
  EXPECT_FALSE(buffer.Set(nine, 0));
  KBUFFER empty;
  EXPECT_TRUE(empty.Set(bytes, 3));
  EXPECT_EQ(empty.GetSize(), 3u);

  KBUFFER negative(-4);
  EXPECT_EQ(negative.Get(), nullptr);
}

TEST(KBUFFER, AddAndSetOfItsOwnBytes)
{
  // Add grows the block while the bytes are read from it; the bytes Set
  // reads overlap those it writes.
  struct CASE
  {
    bool set;
    uint32_t from, count;
    std::vector<uint8_t> expected;
  } cases[] = {
      {false, 0, 4, {1, 2, 3, 4, 1, 2, 3, 4}},
      {false, 1, 2, {1, 2, 3, 4, 2, 3}},
      {false, 3, 1, {1, 2, 3, 4, 4}},
      {true, 0, 4, {1, 2, 3, 4}},
      {true, 1, 3, {2, 3, 4, 4}},
      {true, 2, 2, {3, 4, 3, 4}},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(std::string(c.set ? "Set" : "Add") + " from " + std::to_string(c.from));
    const uint8_t start[4] = {1, 2, 3, 4};
    KBUFFER buffer;
    // The first Add allocates exactly 4 bytes, so a further Add must grow the very block that own
    // points into.
    ASSERT_TRUE(buffer.Add(start, 4));
    const uint8_t* own = buffer.Get() + c.from;
    ASSERT_TRUE(c.set ? buffer.Set(own, c.count) : buffer.Add(own, c.count));
    ASSERT_EQ(buffer.GetSize(), c.expected.size());
    EXPECT_EQ(std::vector<uint8_t>(buffer.Get(), buffer.Get() + buffer.GetSize()), c.expected);
  }
}

TEST(KBUFFERBITS, ReadsPastTheEndAsZeros)
{
  KBUFFER buffer;
  const uint8_t bytes[2] = {0xA5, 0x0F};
  buffer.Add(bytes, 2);
  KBUFFERBITS reader(&buffer);
  // The bits are 1010 0101 0000 1111: four give 1010 = 10, the next eight 0101 0000 = 0x50. Four
  // ones remain, and a read of eight fills up with zeros to 0xF0.
  EXPECT_EQ(reader.GetBits(4), 10u);
  EXPECT_EQ(reader.GetBitOffset(), 4u);
  EXPECT_EQ(reader.GetBits(8), 0x50u);
  EXPECT_FALSE(reader.IsEnd());
  EXPECT_EQ(reader.PeekBits(8), 0xF0u);
  EXPECT_EQ(reader.GetBits(8), 0xF0u);
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_TRUE(reader.IsExhausted());
  EXPECT_EQ(reader.GetBits(0), 0u);
  EXPECT_EQ(reader.GetBits(40), 0u); // 32 at most
  // The position keeps counting past the end: 4 + 8 + 8 bits, then 32 for the capped read, make 52
  // bits, which is byte 6.
  EXPECT_EQ(reader.GetByteOffset(), 6u);

  reader.SetPosition(1, 0);
  EXPECT_TRUE(reader.IsByteAligned());
  EXPECT_EQ(reader.PeekBit(), 0u);
  reader.SkipBits(4);
  EXPECT_EQ(reader.GetBit(), 1u);
  // A bit offset of 8 is held to 7, the last bit of the byte; carried over into byte 1 it would
  // read 0 instead.
  reader.SetPosition(0, 8);
  EXPECT_EQ(reader.GetBit(), 1u); // bit 0 of 0xA5
  EXPECT_TRUE(reader.IsByteAligned());

  KBUFFER nothing;
  KBUFFERBITS blind(&nothing);
  EXPECT_EQ(blind.GetUE(), 0u); // stops at the end after the first bit
  blind.PutBits(8, 0xFF);
}

TEST(KBUFFERBITS, SkipsAsSingleSteps)
{
  KBUFFER buffer(4);
  for (uint32_t start : {0u, 1u, 3u, 7u})
  {
    for (uint32_t n : {0u, 1u, 5u, 8u, 9u, 17u, 100u})
    {
      // One reader jumps and the other steps, and both must land on the same place: start 3 and n
      // 17 give 20 bits, byte 2 and bit 4. A skip of 100 runs past the 4 bytes and still counts in
      // full.
      KBUFFERBITS skipped(&buffer), stepped(&buffer);
      skipped.SkipBits(start);
      stepped.SkipBits(start);
      skipped.SkipBits(n);
      for (uint32_t i = 0; i < n; i++)
        stepped.SkipBit();
      EXPECT_EQ(skipped.GetByteOffset(), (start + n) / 8) << start << " " << n;
      EXPECT_EQ(skipped.GetBitOffset(), (start + n) % 8) << start << " " << n;
      EXPECT_EQ(stepped.GetByteOffset(), skipped.GetByteOffset());
    }
  }
  KBUFFERBITS far(&buffer);
  far.SkipBits(UINT32_MAX); // at once
  EXPECT_EQ(far.GetByteOffset(), UINT32_MAX / 8);
  EXPECT_EQ(far.GetBitOffset(), 7u);
  EXPECT_EQ(far.GetBits(8), 0u);
}

TEST(KBUFFERBITS, ExpGolomb)
{
  // With k leading zeros the value is the next k + 1 bits less one: 00111 has two zeros, then 111
  // = 7, so 6. For the signed form odd values turn positive and even ones negative: 7 becomes 4
  // and 6 becomes -3.
  struct CASE
  {
    const char* bits;
    uint32_t ue;
    int32_t se;
  } cases[] = {
      {"1", 0, 0},
      {"010", 1, 1},
      {"011", 2, -1},
      {"00100", 3, 2},
      {"00111", 6, -3},
      {"0001000", 7, 4},
      {"00000000", 127, 64}, // one zero byte: stops at the end after 7 zeros
  };
  for (const CASE& c : cases)
  {
    KBUFFER buffer;
    Fill(buffer, c.bits);
    KBUFFERBITS reader(&buffer);
    EXPECT_EQ(reader.GetUE(), c.ue) << c.bits;
    KBUFFERBITS signedReader(&buffer);
    EXPECT_EQ(signedReader.GetSE(), c.se) << c.bits;
  }

  // 33 zeros: the next 32 bits as they stand.
  KBUFFER buffer;
  Fill(buffer, "000000000000000000000000000000000" "10000000000000000000000000000011");
  KBUFFERBITS reader(&buffer);
  EXPECT_EQ(reader.GetUE(), 0x80000003u);
}

TEST(KBUFFERBITS, Writing)
{
  KBUFFER buffer(8);
  KBUFFERBITS writer(&buffer);
  // 65535 + 1 is 2^16, which takes 17 bits after 16 zeros, 33 in all.
  writer.PutUE(65535);
  EXPECT_EQ(Bits(buffer, 33), "0000000000000000" "10000000000000000");

  KBUFFER values(64);
  KBUFFERBITS out(&values);
  const uint32_t unsignedValues[] = {0, 1, 2, 3, 7, 255, 65535, 0xFFFFFFFEu};
  const int32_t signedValues[] = {0, 1, -1, 2, -3, 1000, -1000};
  for (uint32_t v : unsignedValues)
    out.PutUE(v);
  for (int32_t v : signedValues)
    out.PutSE(v);
  // Five plain bits after the codes show that reader and writer still agree on the position; a
  // code read one bit short would spoil them.
  out.PutBits(5, 0x15);
  KBUFFERBITS in(&values);
  for (uint32_t v : unsignedValues)
    EXPECT_EQ(in.GetUE(), v);
  for (int32_t v : signedValues)
    EXPECT_EQ(in.GetSE(), v);
  EXPECT_EQ(in.GetBits(5), 0x15u);

  // The smallest value maps to ue(2^32): 32 zeros, then 2^32 + 1 in 33 bits.
  KBUFFER lowest(9);
  KBUFFERBITS low(&lowest);
  low.PutSE(INT32_MIN);
  EXPECT_EQ(Bits(lowest, 65), std::string(32, '0') + "1" + std::string(31, '0') + "1");

  // Writing past the end writes nothing.
  KBUFFER one(1);
  KBUFFERBITS small(&one);
  // The first eight ones fill the only byte and the other eight are dropped, yet the position
  // still moves on to the end.
  small.PutBits(16, 0xFFFF);
  EXPECT_EQ(one.Get()[0], 0xFF);
  EXPECT_TRUE(small.IsEnd());
}
