#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "foundation/karena.h"

// Pieces of every size, small ones and ones larger than any block, are
// aligned to 8 and do not overlap, in a first arena and in one that reuses
// its blocks.
TEST(KARENA, PiecesAreAlignedAndApart)
{
  for (int round = 0; round < 2; round++)
  {
    KARENA arena;
    std::vector<std::pair<unsigned char*, size_t>> pieces;
    for (size_t i = 0; i < 3000; i++)
    {
      size_t bytes = i % 7 == 0 ? 0 : i % 500 == 0 ? 3 * 1024 * 1024 : (i * 37) % 300;
      unsigned char* piece = (unsigned char*)arena.Allocate(bytes);
      ASSERT_EQ((uintptr_t)piece % 8, 0u);
      memset(piece, (int)(i & 0xFF), bytes);
      pieces.push_back({piece, bytes});
    }
    for (size_t i = 0; i < pieces.size(); i++)
      for (size_t k = 0; k < pieces[i].second; k++)
        ASSERT_EQ(pieces[i].first[k], (unsigned char)(i & 0xFF)) << i;
    EXPECT_GT(arena.GetReserved(), (size_t)5 * 3 * 1024 * 1024);
  }
}

// Objects from the heap and from an arena are deleted the same way; only
// the heap's are freed (the sanitizer reports any other outcome): an arena
// object stays in its block, readable until the arena goes.
TEST(KARENA, ObjectsFromHeapAndArena)
{
  KARENA arena;
  EXPECT_EQ(arena.GetReserved(), 0u);
  unsigned char* fromArena = (unsigned char*)KARENA::NewObject(40, &arena);
  size_t reserved = arena.GetReserved();
  EXPECT_GE(reserved, (size_t)40 + 8);
  unsigned char* fromHeap = (unsigned char*)KARENA::NewObject(40, nullptr);
  EXPECT_EQ(arena.GetReserved(), reserved); // the heap's object is not the arena's
  memset(fromArena, 1, 40);
  memset(fromHeap, 2, 40);
  KARENA::DeleteObject(fromArena);
  KARENA::DeleteObject(fromHeap);
  KARENA::DeleteObject(nullptr);
  for (int i = 0; i < 40; i++)
    ASSERT_EQ(fromArena[i], 1) << i;
  // The next object follows the first in the same block: 40 bytes and the
  // 8-byte note of its origin.
  unsigned char* next = (unsigned char*)KARENA::NewObject(40, &arena);
  EXPECT_EQ(next, fromArena + 48);
  EXPECT_EQ(arena.GetReserved(), reserved);
  KARENA::DeleteObject(next);
}

// A document as large as a scene description of 100,000 records (240 full
// blocks) read after another of its size takes every block from the one
// before: each piece still holds the mark the first arena wrote, where a
// fresh page would hold zeros.
TEST(KARENA, ALargeArenaReusesEveryBlockOfTheOneBefore)
{
  const size_t BLOCKS = 240;
  const size_t PIECE = KARENA::LARGEST_BLOCK / 2; // one to a block
  std::set<uint64_t> marks;
  {
    KARENA first;
    for (size_t i = 0; i < BLOCKS; i++)
    {
      uint64_t mark = 0x5EED000000000000ull + i;
      memcpy(first.Allocate(PIECE), &mark, sizeof mark);
      marks.insert(mark);
    }
    ASSERT_GE(first.GetReserved(), BLOCKS * KARENA::LARGEST_BLOCK);
  }
  KARENA second;
  size_t reused = 0;
  for (size_t i = 0; i < BLOCKS; i++)
  {
    uint64_t mark = 0;
    memcpy(&mark, second.Allocate(PIECE), sizeof mark);
    reused += marks.count(mark);
  }
  EXPECT_EQ(reused, BLOCKS);
}
