/*
 * Checks a container of text pairs: replacing by key, copying, clearing, and staying intact when
 * memory is refused. Keys and values lie in two arrays whose equal indices belong together, so the
 * tests often look at both. The refusal tests first count the memory requests of an operation with
 * CountRequests, then repeat it with the nth request refused, for each n in turn. Every try starts
 * with freshly filled containers, so one refusal cannot influence the next.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "graphics/grpuserdatacontainer.h"
#include "tests/support/refusal.h"

// Keys are compared by case and by full length: "Font" and "font" are two pairs, while "Fon" and
// "Font " find nothing. Set on a key that exists replaces its value and adds no pair, hence the
// count of 2.
TEST(GRPUSERDATACONTAINER, EqualKeyReplacesValue)
{
  GRPUSERDATACONTAINER data;
  data.Add(u"Font", u"arial.ttf");
  data.Set(u"Font", u"serif.ttf");
  data.Add(u"font", u"other.ttf");
  ASSERT_EQ(data.GetCount(), 2u);
  EXPECT_TRUE(*data.Get(u"Font") == u"serif.ttf");
  EXPECT_TRUE(*data.Get(u"font") == u"other.ttf");
  EXPECT_EQ(data.Get(u"Fon"), nullptr);
  EXPECT_EQ(data.Get(u"Font "), nullptr);
}

TEST(GRPUSERDATACONTAINER, EmptyValueIsKept)
{
  GRPUSERDATACONTAINER data;
  data.Add(u"UserMask", u"");
  // A pair with an empty value is still a pair; only a missing key gives null.
  ASSERT_NE(data.Get(u"UserMask"), nullptr);
  EXPECT_EQ(data.Get(u"UserMask")->GetSize(), 0u);
}

TEST(GRPUSERDATACONTAINER, CopyFromReplacesEverything)
{
  GRPUSERDATACONTAINER a, b, empty;
  a.Add(u"Align", u"1");
  a.Add(u"Material", u"stone");
  b.Add(u"Old", u"x");
  b.CopyFrom(a);
  ASSERT_EQ(b.GetCount(), 2u);
  // The copy keeps the order of the source: index 0 holds the first key added, and index 1 of the
  // values belongs to index 1 of the keys.
  EXPECT_TRUE(*b.GetKeys()->data[0] == u"Align");
  EXPECT_TRUE(*b.GetValues()->data[1] == u"stone");
  EXPECT_EQ(b.Get(u"Old"), nullptr);
  b.CopyFrom(empty);
  EXPECT_EQ(b.GetCount(), 0u);
}

// A value replaced by a longer, a shorter or an empty text, or its key's
// pair added again after a Clear: each pair reads back whole, the others
// untouched.
TEST(GRPUSERDATACONTAINER, ReplacedValuesReadBackWhole)
{
  const struct
  {
    const char16_t* first;
    const char16_t* second;
  } cases[] = {
      {u"1", u"a value much longer than the one it replaces"},
      {u"a long first value", u"x"},
      {u"", u"filled later"},
      {u"emptied later", u""},
  };
  for (const auto& c : cases)
  {
    GRPUSERDATACONTAINER data;
    data.Add(u"Before", u"b");
    data.Add(u"UserValue", c.first);
    data.Add(u"After", u"a");
    data.Set(u"UserValue", c.second);
    ASSERT_EQ(data.GetCount(), 3u);
    EXPECT_TRUE(*data.Get(u"UserValue") == c.second);
    // The replaced pair keeps its place between its neighbours; it is not removed and added at the
    // end.
    EXPECT_TRUE(*data.GetKeys()->data[1] == u"UserValue");
    EXPECT_TRUE(*data.Get(u"Before") == u"b");
    EXPECT_TRUE(*data.Get(u"After") == u"a");
    data.Clear();
    EXPECT_EQ(data.Get(u"UserValue"), nullptr);
    data.Add(u"UserValue", c.first);
    ASSERT_EQ(data.GetCount(), 1u);
    EXPECT_TRUE(*data.GetValues()->data[0] == c.first);
  }
}

// Each request of adding a new pair refused in turn: the refusal reaches
// the caller and the container is as it was (nothing leaks).
TEST(GRPUSERDATACONTAINER, RefusedAddChangesNothing)
{
  // Ten pairs, Key0 to Key9.
  auto fill = [](GRPUSERDATACONTAINER& data) {
    for (int i = 0; i < 10; i++)
      data.Add(std::u16string(u"Key" + std::u16string(1, (char16_t)(u'0' + i))).c_str(), u"value");
  };
  auto add = [](GRPUSERDATACONTAINER& data) { data.Add(u"Font", u"arial"); };
  GRPUSERDATACONTAINER counted;
  fill(counted);
  // Counted on a container filled like the ones below, since the number of requests can depend on
  // how full the arrays are. With a different filling the loop could miss a request.
  const uint64_t requests = CountRequests([&] { add(counted); }, REFUSAL::THROWING_NEW);
  ASSERT_GT(requests, 0u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n));
    GRPUSERDATACONTAINER data;
    fill(data);
    EXPECT_THROW(Refused(n, [&] { add(data); }, REFUSAL::THROWING_NEW), std::bad_alloc);
    EXPECT_EQ(data.GetCount(), 10u);
    // Compared as well as the count, so that a key or value added without its partner would show.
    EXPECT_EQ(data.GetValues()->size, 10u);
    EXPECT_EQ(data.Get(u"Font"), nullptr);
    EXPECT_TRUE(*data.Get(u"Key9") == u"value");
  }
}

// Each request of a copy refused in turn (a target empty or with pairs of
// its own, a source of 1 or 12 pairs): std::bad_alloc and the target as it
// was, or the copy whole; it reads whole after the source goes, and a copy
// made again with memory is whole.
TEST(GRPUSERDATACONTAINER, RefusedCopyLeavesTheTargetOrCopiesWhole)
{
  const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  auto fill = [](GRPUSERDATACONTAINER& data, const char16_t* prefix, int pairs) {
    for (int i = 0; i < pairs; i++)
      data.Add((prefix + std::u16string(1, (char16_t)(u'a' + i))).c_str(), (u"v" + std::u16string(1, u'a' + i)).c_str());
  };
  // Checks that the container holds exactly the pairs that fill makes with this prefix. The loop
  // also stops at the real count, because a failed EXPECT does not end the test and reading on
  // would run past the arrays.
  auto holds = [](GRPUSERDATACONTAINER& data, const char16_t* prefix, int pairs) {
    EXPECT_EQ(data.GetCount(), (uint32_t)pairs);
    EXPECT_EQ(data.GetValues()->size, (uint32_t)pairs);
    for (int i = 0; i < pairs && i < (int)data.GetCount(); i++)
    {
      EXPECT_TRUE(*data.GetKeys()->data[i] == (prefix + std::u16string(1, (char16_t)(u'a' + i))).c_str()) << i;
      EXPECT_TRUE(*data.GetValues()->data[i] == (u"v" + std::u16string(1, u'a' + i)).c_str()) << i;
    }
  };
  for (int own : {0, 3})
    for (int pairs : {1, 12})
      for (bool sourceFirst : {true, false})
      {
        SCOPED_TRACE(std::to_string(own) + " pairs of its own, " + std::to_string(pairs) + " copied" +
                     (sourceFirst ? ", source deleted first" : ", target deleted first"));
        uint64_t asked = 0;
        {
          GRPUSERDATACONTAINER source, target;
          fill(source, u"Key", pairs);
          fill(target, u"Own", own);
          // A trial copy with memory, only to learn how many requests there are. Its containers
          // are gone before the tries begin.
          asked = CountRequests([&] { target.CopyFrom(source); }, KINDS);
        }
        // Goes one past the last request: in that round nothing is refused, so the copy must
        // succeed.
        for (uint64_t n = 1; n <= asked + 1; n++)
        {
          SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(asked));
          auto* source = new GRPUSERDATACONTAINER();
          auto* target = new GRPUSERDATACONTAINER();
          fill(*source, u"Key", pairs);
          fill(*target, u"Own", own);
          bool threw = false;
          try
          {
            Refused(n, [&] { target->CopyFrom(*source); }, KINDS);
          }
          catch (const std::bad_alloc&)
          {
            threw = true;
          }
          // A refused request need not end in an exception, since a copy may get by without it. An
          // exception with nothing refused is an error.
          EXPECT_FALSE(threw && n > asked);
          if (threw)
          {
            // After a throw the target must still have its own pairs. The copy is then repeated
            // with memory, so from here on both paths expect the full copy.
            holds(*target, u"Own", own);
            target->CopyFrom(*source);
          }
          // Deleting the source before the target is read shows that the target has its own texts.
          // The other order shows that deleting the target leaves the source whole.
          if (sourceFirst)
            delete source;
          holds(*target, u"Key", pairs);
          delete target;
          if (!sourceFirst)
          {
            holds(*source, u"Key", pairs);
            delete source;
          }
        }
      }
}
