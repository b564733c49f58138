// Memory refused to the containers (tests/support/refusal.h): a string
// whose growth is refused keeps its text and is safe to destroy; a list's
// teardown deletes each pointee once without the memory it would like.
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "tests/support/refusal.h"

namespace
{
std::u16string Text(const GRPSTRING& s)
{
  return s.Get() ? std::u16string(s.Get(), s.GetSize()) : std::u16string();
}

// Records the order in which its instances die (room kept ahead: a
// destructor here asks for no memory).
struct DYING
{
  static std::vector<int> died;
  int number;
  explicit DYING(int number) : number(number) {}
  ~DYING() { died.push_back(number); }
};
std::vector<int> DYING::died;
} // namespace

// Each way a string grows past its buffer, refused: std::bad_alloc, the old
// text kept, and the string destroyed once (the sanitizer sees a second
// free).
TEST(RefusedMemory, StringGrownWhileRefusedKeepsItsText)
{
  const char16_t* longer = u"a text longer than the first buffer holds, so the buffer is made again";
  const struct
  {
    const char* name;
    void (*grow)(GRPSTRING& s, const char16_t* text);
  } cases[] = {
    {"Set", [](GRPSTRING& s, const char16_t* text) { s.Set(text); }},
    {"Set(std::u16string)", [](GRPSTRING& s, const char16_t* text) { s.Set(std::u16string(text)); }},
    {"operator=", [](GRPSTRING& s, const char16_t* text) { s = text; }},
    {"Add", [](GRPSTRING& s, const char16_t* text) { s.Add(text); }},
    {"Add(GRPSTRING)", [](GRPSTRING& s, const char16_t* text) { s.Add(GRPSTRING(text)); }},
    {"Grow", [](GRPSTRING& s, const char16_t*) { s.Grow(200); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    GRPSTRING argument(longer);
    GRPSTRING s(u"ab");
    bool refused = false;
    try
    {
      REFUSAL refusal(1, REFUSAL::THROWING_NEW);
      c.grow(s, longer);
    }
    catch (const std::bad_alloc&)
    {
      refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(Text(s), u"ab");
    s.Add(u"c");
    EXPECT_EQ(Text(s), u"abc");
  }
}

// A string that has none, refused its first buffer, stays without one.
TEST(RefusedMemory, StringWithoutBufferRefusedStaysEmpty)
{
  GRPSTRING s;
  s.FreeBuffer();
  EXPECT_THROW(Refused(1, [&] { s.Add(u"x"); }, REFUSAL::THROWING_NEW), std::bad_alloc);
  EXPECT_EQ(Text(s), u"");
  EXPECT_EQ(s.GetCapacity(), 0u);
  s.Add(u"x");
  EXPECT_EQ(Text(s), u"x");
}

// Every request of DeleteContents refused in turn: each pointee dies once,
// in the order of its first slot, and nothing is thrown.
TEST(RefusedMemory, DeleteContentsAsksForNothingItCannotDoWithout)
{
  const int count = 20;
  std::vector<int> order;
  auto fill = [&](KVECTOR<DYING*>& v) {
    order.clear();
    for (int i = 0; i < count; i++)
    {
      DYING* made = new DYING((i * 7) % count);
      v.Add(made);
      v.Add(nullptr);
      if (i % 2 == 0)
        v.Add(made);
      order.push_back(made->number);
    }
  };
  uint64_t requests = 0;
  {
    KVECTOR<DYING*> v;
    fill(v);
    requests = CountRequests([&] { v.DeleteContents(); }, REFUSAL::NEW);
  }
  ASSERT_GT(requests, 0u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n));
    KVECTOR<DYING*> v;
    fill(v);
    DYING::died.clear();
    DYING::died.reserve(count);
    EXPECT_NO_THROW(Refused(n, [&] { v.DeleteContents(); }, REFUSAL::NEW));
    EXPECT_EQ(DYING::died, order);
    EXPECT_EQ(v.size, 0u);
  }
  DYING::died.clear();
}
