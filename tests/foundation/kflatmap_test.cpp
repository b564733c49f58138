#include <gtest/gtest.h>

#include <algorithm> // sort
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "foundation/kflatmap.h"
#include "foundation/klargeblocks.h"

namespace
{
// The values of the key's entries, sorted.
std::vector<uint32_t> ValuesOf(const KFLATMAP<uint32_t, uint32_t>& map, uint32_t key)
{
  std::vector<uint32_t> out;
  map.Each(key, [&out](uint32_t value) { out.push_back(value); });
  std::sort(out.begin(), out.end());
  return out;
}
} // namespace

// Entries made, removed one by one and by test, many to a key and keys that
// crowd one run, with room taken ahead now and then, against the standard
// multimap doing the same.
TEST(KFlatMap, KeepsWhatAMultimapKeeps)
{
  std::mt19937 random(78);
  KFLATMAP<uint32_t, uint32_t> map;
  std::multimap<uint32_t, uint32_t> peer;
  for (int step = 0; step < 20000; step++)
  {
    // Few keys, all multiples of a large power of two: long runs.
    uint32_t key = (uint32_t)(random() % 64) << 20;
    uint32_t value = (uint32_t)(random() % 4);
    // Now and then room is taken ahead: what is there stays.
    if (step % 997 == 0)
      map.Reserve(map.Size() + (size_t)(step % 300));
    switch (random() % 4)
    {
    case 0:
    case 1:
      map.Insert(key, value);
      peer.emplace(key, value);
      break;
    case 2:
    {
      // One entry of the value, if any.
      size_t expected = 0;
      for (auto at = peer.lower_bound(key); at != peer.upper_bound(key); ++at)
        if (at->second == value)
        {
          peer.erase(at);
          expected = 1;
          break;
        }
      EXPECT_EQ(map.EraseIf(key, [value](uint32_t v) { return v == value; }, true), expected);
      break;
    }
    default:
    {
      size_t erased = map.EraseIf(key, [value](uint32_t v) { return v == value; });
      size_t expected = 0;
      for (auto at = peer.lower_bound(key); at != peer.upper_bound(key);)
        if (at->second == value)
        {
          at = peer.erase(at);
          expected++;
        }
        else
          ++at;
      EXPECT_EQ(erased, expected);
    }
    }
    ASSERT_EQ(map.Size(), peer.size());
    std::vector<uint32_t> expected;
    for (auto at = peer.lower_bound(key); at != peer.upper_bound(key); ++at)
      expected.push_back(at->second);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(ValuesOf(map, key), expected);
  }
}

TEST(KFlatMap, EmplaceKeepsOneEntryPerKey)
{
  KFLATMAP<const void*, int> map;
  int a = 0, b = 0;
  EXPECT_TRUE(map.Emplace(&a, 1).second);
  EXPECT_FALSE(map.Emplace(&a, 2).second);
  EXPECT_TRUE(map.Emplace(&b, 3).second);
  ASSERT_NE(map.Find(&a), nullptr);
  EXPECT_EQ(*map.Find(&a), 1);
  EXPECT_EQ(map.Size(), 2u);
  EXPECT_TRUE(map.Erase(&a));
  EXPECT_EQ(map.Find(&a), nullptr);
  EXPECT_EQ(*map.Find(&b), 3);
  map.Clear();
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.Find(&b), nullptr);
}

// A table large enough to take a kept block gives it back when it goes, and
// the next table of its size takes it again, with none of the old entries.
TEST(KFlatMap, LargeTablesTakeBackTheBlocksOfThoseGone)
{
  KLARGEBLOCKS::Release();
  const uint32_t count = 50000;
  {
    KFLATMAP<uint32_t, uint32_t> first;
    for (uint32_t key = 0; key < count; key++)
      first.Insert(key, key + 1);
    EXPECT_EQ(first.Size(), count);
  }
  const size_t kept = KLARGEBLOCKS::Kept();
  EXPECT_GE(kept, count * 2 * sizeof(uint32_t));
  {
    KFLATMAP<uint32_t, uint32_t> second;
    for (uint32_t key = count; key < 2 * count; key++)
      second.Insert(key, key);
    EXPECT_LT(KLARGEBLOCKS::Kept(), kept);
    for (uint32_t key = 0; key < count; key++)
      ASSERT_EQ(second.Find(key), nullptr) << key;
    for (uint32_t key = count; key < 2 * count; key += 97)
      ASSERT_EQ(*second.Find(key), key);
    EXPECT_EQ(second.Size(), count);
  }
  KLARGEBLOCKS::Release();
  EXPECT_EQ(KLARGEBLOCKS::Kept(), 0u);
}

// Blocks are kept by class up to the limit, the rest freed.
TEST(KLargeBlocks, KeepsUpToItsLimit)
{
  KLARGEBLOCKS::Release();
  const size_t size = KLARGEBLOCKS::LIMIT / 4;
  std::vector<void*> blocks;
  for (int i = 0; i < 6; i++)
    blocks.push_back(KLARGEBLOCKS::Take(size));
  for (void* block : blocks)
    KLARGEBLOCKS::Give(block, size);
  EXPECT_EQ(KLARGEBLOCKS::Kept(), KLARGEBLOCKS::LIMIT);
  void* again = KLARGEBLOCKS::Take(size - 1);
  EXPECT_EQ(KLARGEBLOCKS::Kept(), KLARGEBLOCKS::LIMIT - size);
  KLARGEBLOCKS::Give(again, size - 1);
  void* small = KLARGEBLOCKS::Take(16);
  KLARGEBLOCKS::Give(small, 16);
  EXPECT_EQ(KLARGEBLOCKS::Release(), KLARGEBLOCKS::LIMIT);
  EXPECT_EQ(KLARGEBLOCKS::Kept(), 0u);
}
