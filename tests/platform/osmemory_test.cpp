// Prefaulting memory the process holds, or asking for large pages for it,
// changes none of its bytes, whatever the alignment and size of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/osmemory.h"

namespace
{
// Bytes of a filled buffer of this size that the hint changes, given
// ranges: whole, odd start and end, within one page, empty, and none.
size_t ChangedBy(void (*hint)(void*, size_t), size_t size)
{
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; i++)
    bytes[i] = (unsigned char)(i * 131 + 7);
  const size_t ranges[][2] = {{0, size}, {1, size - 3}, {4097, 5000}, {100, 10}, {size / 2, 0}};
  for (const auto& range : ranges)
    hint(bytes.data() + range[0], range[1]);
  hint(nullptr, 4096);
  size_t changed = 0;
  for (size_t i = 0; i < size; i++)
    changed += bytes[i] != (unsigned char)(i * 131 + 7);
  return changed;
}
} // namespace

TEST(OsMemory, PrefaultKeepsEveryByte)
{
  EXPECT_EQ(ChangedBy(OSMEMORY::Prefault, (size_t)3 << 20), 0u);
}

// Past several large pages, each range then prefaulted.
TEST(OsMemory, LargePagesKeepEveryByte)
{
  auto both = [](void* bytes, size_t size) {
    OSMEMORY::PreferLargePages(bytes, size);
    OSMEMORY::Prefault(bytes, size);
  };
  EXPECT_EQ(ChangedBy(both, (size_t)9 << 20), 0u);
}

TEST(OsMemory, PrefaultedFreshMemoryReadsAsWritten)
{
  const size_t size = (size_t)5 << 20;
  unsigned char* bytes = new unsigned char[size];
  OSMEMORY::Prefault(bytes + 3, size - 5);
  for (size_t i = 0; i < size; i++)
    bytes[i] = (unsigned char)(i ^ (i >> 8));
  size_t wrong = 0;
  for (size_t i = 0; i < size; i++)
    wrong += bytes[i] != (unsigned char)(i ^ (i >> 8));
  delete[] bytes;
  EXPECT_EQ(wrong, 0u);
}
