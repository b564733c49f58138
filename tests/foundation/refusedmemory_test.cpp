// Memory refused to the containers (tests/support/refusal.h): a string
// whose growth is refused keeps its text and is safe to destroy; a list's
// teardown deletes each pointee once without the memory it would like; a
// subscription is made on both sides or neither.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kjsonnode.h"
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

// DeleteEach with its sorted copy refused and granted: every entry of each
// doomed pointer (listed twice, or listed in doomed twice) goes, the others
// keep their order, a pointer doomed but not listed changes nothing, and
// entries of a derived type are compared as their base.
TEST(RefusedMemory, DeleteEachKeepsTheOthersInOrderWithOrWithoutItsCopy)
{
  struct BASE
  {
    virtual ~BASE() = default;
  };
  struct DERIVED : BASE
  {
  };
  std::vector<DERIVED> made(8);
  BASE stranger;
  for (uint64_t refused : {0u, 1u})
  {
    SCOPED_TRACE(refused ? "copy refused" : "copy granted");
    KVECTOR<BASE*> list;
    for (int i : {0, 1, 2, 3, 1, 4, 5, 6, 7, 3})
      list.Add(&made[i]);
    KVECTOR<DERIVED*> doomed;
    for (int i : {3, 1, 6, 3})
      doomed.Add(&made[i]);
    doomed.Add(nullptr);
    auto run = [&] {
      list.DeleteEach(doomed);
      KVECTOR<BASE*> none;
      none.Add(&stranger);
      list.DeleteEach(none);
    };
    if (refused)
      EXPECT_NO_THROW(Refused(1, run, REFUSAL::NEW));
    else
      run();
    const std::vector<BASE*> left(list.data, list.data + list.size);
    EXPECT_EQ(left, (std::vector<BASE*>{&made[0], &made[2], &made[4], &made[5], &made[7]}));
  }
}

namespace
{
class SUBJECTOF : public GRPSUBJECT
{
};

class HEARER : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT*) override
  {
    heard += event == 7;
    return true;
  }
  int heard = 0;
};
} // namespace

// A subscription refused any request of either side (the observer's list or
// its index, the subject's list or its index): both sides list each other
// and the answer is true, or neither does and it is false; no exception.
// The observer deleted after a refusal is gone from the subject, whose next
// event reaches only the living, and a second try subscribes.
TEST(RefusedMemory, SubscribeListsBothSidesOrNeither)
{
  struct CASE
  {
    int subjects;  // the observer's subscriptions before
    bool indexed;  // the observer keeps an index of its list
    int observers; // the subject's observers before (64 make its index)
  };
  const CASE cases[] = {{0, false, 0}, {10, false, 0}, {40, false, 2}, {80, false, 0}, {0, true, 0},
                        {10, true, 70}, {40, true, 0},  {80, true, 64}};
  for (const CASE& c : cases)
  {
    struct WORLD
    {
      std::vector<std::unique_ptr<SUBJECTOF>> held;
      std::vector<std::unique_ptr<HEARER>> others;
      SUBJECTOF subject;
      std::unique_ptr<HEARER> observer = std::make_unique<HEARER>();
      explicit WORLD(const CASE& c)
      {
        for (int i = 0; i < c.subjects; i++)
        {
          held.push_back(std::make_unique<SUBJECTOF>());
          observer->Subscribe(held.back().get());
        }
        if (c.indexed)
          observer->IndexSubjects();
        for (int i = 0; i < c.observers; i++)
        {
          others.push_back(std::make_unique<HEARER>());
          others.back()->Subscribe(&subject);
        }
      }
      bool Both() const
      {
        return subject.Lists(observer.get()) && observer->FindSubject((GRPSUBJECT*)&subject) >= 0 &&
               observer->GetSubjects()->Find((GRPSUBJECT*)&subject) >= 0;
      }
      bool Neither() const
      {
        return !subject.Lists(observer.get()) && observer->FindSubject((GRPSUBJECT*)&subject) < 0 &&
               observer->GetSubjects()->Find((GRPSUBJECT*)&subject) < 0;
      }
    };
    const std::string name = std::to_string(c.subjects) + (c.indexed ? " indexed" : "") + " subjects, " +
                             std::to_string(c.observers) + " observers";
    uint64_t requests = 0;
    {
      WORLD world(c);
      requests = CountRequests([&] { world.observer->Subscribe(&world.subject); }, REFUSAL::NEW);
      ASSERT_GE(requests, 1u);
    }
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(name + ", request " + std::to_string(n) + " of " + std::to_string(requests));
      WORLD world(c);
      bool subscribed = false;
      EXPECT_NO_THROW(subscribed = Refused(n, [&] { return world.observer->Subscribe(&world.subject); }, REFUSAL::NEW));
      EXPECT_TRUE(subscribed ? world.Both() : world.Neither());
      if (subscribed)
        continue;
      // Deleted, then the subject's event: no observer freed is called.
      world.observer.reset();
      world.subject.NotifyObservers(7, &world.subject);
      for (auto& other : world.others)
        EXPECT_EQ(other->heard, 1);
      world.observer = std::make_unique<HEARER>();
      ASSERT_TRUE(world.observer->Subscribe(&world.subject));
      EXPECT_TRUE(world.Both());
      world.subject.NotifyObservers(7, &world.subject);
      EXPECT_EQ(world.observer->heard, 1);
    }
  }
}

// A JSON text parsed with each request refused in turn: the whole tree, or
// std::bad_alloc; the text's memory goes with the tree either way
// (LeakSanitizer).
TEST(RefusedMemory, JsonParseRefusedKeepsNoText)
{
  const std::string text = R"({"model": "a.fbx", "animations": [{"id": 2, "file": "w.fbx", "loop": true},
    {"id": 3, "file": "x.fbx"}], "nodes": {"b": {"scale": [1, 2, 3]}, "a": {"visibility": false}}})";
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] { KJSONNODE::Parse(text); }, REFUSAL::NEW);
  ASSERT_GE(counts.size(), 3u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    try
    {
      KJSONNODE root = Refused(count.n, [&] { return KJSONNODE::Parse(text); }, count.kinds);
      if (root.key == "root")
      {
        EXPECT_EQ(root.children.size(), 3u);
      }
    }
    catch (const std::bad_alloc&)
    {
    }
  }
}
