#include <algorithm> // find
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "foundation/kcomparator.h"
#include "foundation/klist.h"
#include "foundation/kmap.h"
#include "foundation/kolist.h"
#include "foundation/kpair.h"
#include "foundation/kvector.h"

namespace
{
struct COUNTED
{
  static int deleted;
  virtual ~COUNTED() { deleted++; }
};
int COUNTED::deleted = 0;

// Records the order in which its instances die.
struct ORDERED
{
  static std::vector<int> died;
  int number;
  explicit ORDERED(int number) : number(number) {}
  virtual ~ORDERED() { died.push_back(number); }
};
std::vector<int> ORDERED::died;

// Orders by key; equal keys are refused.
struct BYKEY : KCOMPARATOR<int>
{
  int Compare(const int& newItem, const int& existing) override
  {
    if (newItem == existing)
      return 0;
    return newItem < existing ? 1 : -1;
  }
};
} // namespace

TEST(KVector, GrowsLinearlyByStep)
{
  KVECTOR<int> v;
  EXPECT_EQ(v.capacity, 0u);
  for (int i = 0; i < 11; i++)
    v.Add(i);
  EXPECT_EQ(v.capacity, 20u);
  EXPECT_EQ(v.size, 11u);
  EXPECT_EQ(v.data[10], 10);
}

// Past the second step each growth doubles the array: ten thousand adds
// take a dozen arrays, not a thousand.
TEST(KVector, GrowsByDoublingPastTheSecondStep)
{
  KVECTOR<int> v;
  const struct
  {
    uint32_t size;
    uint32_t capacity;
  } steps[] = {{1, 10}, {11, 20}, {21, 40}, {41, 80}, {161, 320}};
  for (const auto& s : steps)
  {
    while (v.size < s.size)
      v.Add((int)v.size);
    EXPECT_EQ(v.capacity, s.capacity) << "size " << s.size;
  }
  int arrays = 0;
  KVECTOR<int> many;
  for (int i = 0; i < 10000; i++)
  {
    const int* before = many.data;
    many.Add(i);
    arrays += many.data != before;
  }
  EXPECT_LE(arrays, 12);
  EXPECT_LT(many.capacity, 2 * many.size);
  for (int i = 0; i < 10000; i++)
    ASSERT_EQ(many[i], i);
}

// Adds and removals interleaved over many growths keep the elements in the
// order a plain array would.
TEST(KVector, KeepsOrderThroughManyAddsAndRemoves)
{
  KVECTOR<int> v;
  std::vector<int> expected;
  for (int i = 0; i < 3000; i++)
  {
    v.Add(i);
    expected.push_back(i);
    if (i % 3 == 2)
    {
      v.Delete(i - 1);
      expected.erase(std::find(expected.begin(), expected.end(), i - 1));
    }
    if (i % 7 == 6)
    {
      v.DeleteIndex(v.size / 2);
      expected.erase(expected.begin() + expected.size() / 2);
    }
  }
  ASSERT_EQ(v.size, expected.size());
  EXPECT_EQ(std::vector<int>(v.data, v.data + v.size), expected);
}

TEST(KVector, ReserveKeepsTheElementsAndOnlyGrows)
{
  KVECTOR<int> v;
  for (int x : {4, 5, 6})
    v.Add(x);
  EXPECT_TRUE(v.Reserve(100));
  EXPECT_EQ(v.capacity, 100u);
  ASSERT_EQ(v.size, 3u);
  EXPECT_EQ(v.data[2], 6);
  EXPECT_TRUE(v.Reserve(2));
  EXPECT_EQ(v.capacity, 100u);
  EXPECT_EQ(v.size, 3u);
  for (int i = 0; i < 97; i++)
    v.Add(i);
  EXPECT_EQ(v.capacity, 100u);
  EXPECT_EQ(v.data[99], 96);
}

TEST(KVector, DeleteRemovesFirstEqualOnly)
{
  KVECTOR<int> v;
  for (int x : {1, 2, 3, 2})
    v.Add(x);
  EXPECT_TRUE(v.Delete(2));
  ASSERT_EQ(v.size, 3u);
  EXPECT_EQ(v.data[0], 1);
  EXPECT_EQ(v.data[1], 3);
  EXPECT_EQ(v.data[2], 2);
  EXPECT_FALSE(v.Delete(9));
  KVECTOR<int> empty;
  EXPECT_FALSE(empty.Delete(1));
}

// A pointer listed twice dies once; nulls are passed over (a list of only
// nulls deletes nothing); the list is emptied either way.
TEST(KVector, DeleteContentsDeletesEachPointeeOnce)
{
  COUNTED* shared = new COUNTED();
  const struct
  {
    std::vector<COUNTED*> slots;
    int deleted;
  } cases[] = {
    {{shared, new COUNTED(), nullptr, shared}, 2},
    {{nullptr, nullptr, nullptr}, 0},
  };
  for (const auto& c : cases)
  {
    COUNTED::deleted = 0;
    KVECTOR<COUNTED*> v;
    for (COUNTED* slot : c.slots)
      v.Add(slot);
    v.DeleteContents();
    EXPECT_EQ(COUNTED::deleted, c.deleted);
    EXPECT_EQ(v.size, 0u);
    EXPECT_EQ(v.capacity, 0u);
    v.Add(nullptr);
    EXPECT_EQ(v.capacity, 10u);
  }
}

// Many pointees, each listed up to three times among nulls: each dies once,
// in the order of its first slot.
TEST(KVector, DeleteContentsDeletesManyOnceInSlotOrder)
{
  ORDERED::died.clear();
  const int count = 50;
  std::vector<ORDERED*> made;
  for (int i = 0; i < count; i++)
    made.push_back(new ORDERED(i));
  KVECTOR<ORDERED*> v;
  for (int i = 0; i < count; i++)
  {
    v.Add(made[(i * 7) % count]);
    if (i % 3 == 0)
      v.Add(nullptr);
    if (i % 2 == 0)
      v.Add(made[(i * 7 + 14) % count]);
    if (i % 5 == 0)
      v.Add(made[(i * 7) % count]);
  }
  std::vector<int> expected;
  std::vector<bool> seen(count, false);
  for (uint32_t i = 0; i < v.size; i++)
    if (v.data[i] && !seen[v.data[i]->number])
    {
      seen[v.data[i]->number] = true;
      expected.push_back(v.data[i]->number);
    }
  v.DeleteContents();
  EXPECT_EQ(ORDERED::died, expected);
  EXPECT_EQ((int)ORDERED::died.size(), count);
  EXPECT_EQ(v.size, 0u);
  ORDERED::died.clear();
}

TEST(KVector, ValueElementsAreCopied)
{
  KVECTOR<GRPSTRING> v;
  GRPSTRING s(u"a");
  v.Add(s);
  s.Add(u"b");
  EXPECT_TRUE(v.data[0] == u"a");
  KVECTOR<GRPSTRING> copy(v);
  EXPECT_NE(copy.data[0].Get(), v.data[0].Get());
}

TEST(KVector, AddOfOwnElementWhileGrowing)
{
  KVECTOR<GRPSTRING> v;
  for (int i = 0; i < 10; i++)
    v.Add(GRPSTRING(u"first"));
  ASSERT_EQ(v.size, v.capacity);
  v.Add(v.data[0]); // the array is replaced while the item lies in it
  ASSERT_EQ(v.size, 11u);
  EXPECT_TRUE(v.data[10] == u"first");
}

// Borrowed slots are used in place until the vector grows, and never freed
// (the sanitizer reports a free of memory new[] did not make); a copy has
// slots of its own.
TEST(KVector, BorrowedSlotsAreUsedInPlaceAndNeverFreed)
{
  int slots[3] = {7, 7, 7};
  KVECTOR<int> v;
  v.Add(1);
  v.Borrow(slots, 3);
  EXPECT_EQ(v.GetSize(), 0u);
  EXPECT_EQ(v.capacity, 3u);
  EXPECT_EQ(slots[0], 0);
  v.Add(1);
  v.Add(2);
  v.Add(3);
  EXPECT_EQ(v.data, slots);
  KVECTOR<int> copy(v);
  EXPECT_NE(copy.data, slots);
  v.Add(4); // grows: 3 + step
  EXPECT_NE(v.data, slots);
  EXPECT_EQ(v.capacity, 13u);
  EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 10);
  EXPECT_EQ(copy[2], 3);

  KVECTOR<int> emptied;
  emptied.Borrow(slots, 3);
  emptied.Add(5);
  emptied.Resize(0);
  EXPECT_EQ(emptied.data, nullptr);
}

// Borrowed slots change hands with the elements: the one that takes them
// never frees them.
TEST(KVector, SwapCarriesTheSlotsAndWhetherTheyAreBorrowed)
{
  int slots[2] = {};
  KVECTOR<int> lender;
  lender.Borrow(slots, 2);
  lender.Add(4);
  KVECTOR<int> owner;
  owner.Add(1);
  owner.Add(2);
  owner.Add(3);
  {
    KVECTOR<int> taker;
    taker.Swap(lender);
    EXPECT_EQ(taker.data, slots);
    EXPECT_EQ(taker.GetSize(), 1u);
    EXPECT_EQ(lender.data, nullptr);
    taker.Swap(owner);
    EXPECT_EQ(owner.data, slots);
    EXPECT_EQ(taker[0] + taker[1] + taker[2], 6);
  }
  EXPECT_EQ(owner.capacity, 2u);
  EXPECT_EQ(owner[0], 4);
}

TEST(KList, DuplicatesRule)
{
  KLIST<int> unique;
  EXPECT_TRUE(unique.Add(1));
  EXPECT_FALSE(unique.Add(1));
  EXPECT_EQ(unique.count, 1u);
  KLIST<int> dup;
  dup.duplicates = true;
  EXPECT_TRUE(dup.Add(1));
  EXPECT_TRUE(dup.Add(1));
  EXPECT_EQ(dup.count, 2u);
  EXPECT_EQ(dup.last->previous, dup.first);
  EXPECT_TRUE(dup.Remove(1));
  EXPECT_EQ(dup.count, 1u);
  EXPECT_EQ(dup.first, dup.last);
}

TEST(KOList, KeepsComparatorOrderAndRefusesEqualKeys)
{
  KOLIST<int, BYKEY> list;
  for (int x : {5, 1, 3, 9})
    EXPECT_TRUE(list.Add(x));
  EXPECT_FALSE(list.Add(3));
  int expected[] = {1, 3, 5, 9};
  int i = 0;
  for (KLISTDATA<int>* n = list.first; n; n = n->next)
    EXPECT_EQ(n->item, expected[i++]);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(list.last->item, 9);
}

TEST(KMap, SetReplacesAddAppends)
{
  KMAP<unsigned, float> map;
  EXPECT_TRUE(map.Set(3, 1.0f));
  EXPECT_TRUE(map.Set(3, 2.0f));
  EXPECT_EQ(map.GetSize(), 1u);
  EXPECT_FLOAT_EQ(map.Get(3), 2.0f);
  EXPECT_TRUE(map.Add(3, 5.0f)); // Add does not search
  EXPECT_EQ(map.GetSize(), 2u);
  EXPECT_FLOAT_EQ(map.Get(3), 2.0f);
  EXPECT_FLOAT_EQ(map.Get(4, -1.0f), -1.0f);

  KMAP<KPAIR<unsigned, unsigned>, bool> pairs;
  pairs.Set(KPAIR<unsigned, unsigned>(1, 2), true);
  EXPECT_TRUE(pairs.Get(KPAIR<unsigned, unsigned>(1, 2)));
  EXPECT_FALSE(pairs.Get(KPAIR<unsigned, unsigned>(2, 1)));
}
