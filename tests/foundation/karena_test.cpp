#include <gtest/gtest.h>

#include <cstring>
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
// the heap's are freed (the sanitizer reports any other outcome).
TEST(KARENA, ObjectsFromHeapAndArena)
{
  KARENA arena;
  void* fromArena = KARENA::NewObject(40, &arena);
  void* fromHeap = KARENA::NewObject(40, nullptr);
  memset(fromArena, 1, 40);
  memset(fromHeap, 2, 40);
  KARENA::DeleteObject(fromArena);
  KARENA::DeleteObject(fromHeap);
  KARENA::DeleteObject(nullptr);
}
