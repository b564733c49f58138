#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

namespace
{
std::vector<int>* calls = nullptr;

class SUBJECT : public GRPSUBJECT
{
public:
  SUBJECT() { SetSubjectType(27); }
};

class WATCHER : public GRPOBSERVER
{
public:
  explicit WATCHER(int tag, bool accept = true) : tag(tag), accept(accept) {}
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (calls)
      calls->push_back(tag);
    lastEvent = event;
    seenType = subject->GetSubjectType();
    if (removeSelf)
      Unsubscribe(subject);
    if (removeOther)
      removeOther->Unsubscribe(subject);
    return accept;
  }
  int tag;
  bool accept;
  int lastEvent = 0;
  int seenType = -1;
  bool removeSelf = false;
  WATCHER* removeOther = nullptr;
};

struct RECORDER
{
  std::vector<int> log;
  RECORDER() { calls = &log; }
  ~RECORDER() { calls = nullptr; }
};
} // namespace

TEST(GrpSubject, NotifiesInOrderAndStopsAtRefusal)
{
  RECORDER r;
  SUBJECT s;
  WATCHER a(1), b(2, false), c(3);
  a.Subscribe(&s);
  b.Subscribe(&s);
  c.Subscribe(&s);
  EXPECT_FALSE(s.Notify(5));
  EXPECT_EQ(r.log, (std::vector<int>{1, 2}));
  b.accept = true;
  for (WATCHER* w : {&a, &b, &c})
    w->Unsubscribe(&s);
}

TEST(GrpSubject, DeletedEventDetachesEveryObserver)
{
  SUBJECT s;
  WATCHER a(1), b(2), c(3);
  for (WATCHER* w : {&a, &b, &c})
    w->Subscribe(&s);
  EXPECT_TRUE(s.Notify(GRPSUBJECT_EVENT_DELETED));
  EXPECT_EQ(s.GetObservers()->size, 0u);
  for (WATCHER* w : {&a, &b, &c})
  {
    ASSERT_EQ(w->GetSubjects()->size, 1u);
    EXPECT_EQ(w->GetSubjects()->data[0], nullptr);
  }
}

TEST(GrpSubject, RemovalDuringNotificationSkipsNobodyAndRepeatsNobody)
{
  RECORDER r;
  SUBJECT s;
  WATCHER a(1), b(2), c(3), d(4);
  for (WATCHER* w : {&a, &b, &c, &d})
    w->Subscribe(&s);
  b.removeSelf = true;
  EXPECT_TRUE(s.Notify(5));
  EXPECT_EQ(r.log, (std::vector<int>{1, 2, 3, 4}));

  // An observer removed by another before its turn is not called.
  r.log.clear();
  a.removeOther = &c;
  EXPECT_TRUE(s.Notify(6));
  EXPECT_EQ(r.log, (std::vector<int>{1, 4}));
  a.Unsubscribe(&s);
  d.Unsubscribe(&s);
}

TEST(GrpSubject, ObserverDeletedDuringNotificationIsNotCalledAgain)
{
  RECORDER r;
  SUBJECT s;
  WATCHER* a = new WATCHER(1);
  WATCHER b(2);
  a->Subscribe(&s);
  b.Subscribe(&s);
  a->removeSelf = true;
  EXPECT_TRUE(s.Notify(5));
  delete a; // it left the subject during the call
  EXPECT_TRUE(s.Notify(6));
  EXPECT_EQ(r.log, (std::vector<int>{1, 2, 2}));
  b.Unsubscribe(&s);
}

TEST(GrpSubject, SlotsAndCounter)
{
  SUBJECT s;
  WATCHER a(1), b(2), c(3);
  a.Subscribe(&s);
  b.Subscribe(&s);
  b.Unsubscribe(&s);
  c.Subscribe(&s); // removal left no hole: appended
  EXPECT_EQ(s.GetObservers()->data[1], &c);
  s.GetObservers()->data[0] = nullptr; // a hole written by an owner is reused
  s.AddObserver(&b);
  EXPECT_EQ(s.GetObservers()->data[0], &b);
  EXPECT_TRUE(s.RemoveObserver(&a)); // absent: nothing changes
  EXPECT_EQ(s.GetObservers()->size, 2u);
  s.GetObservers()->size = 0;
}

TEST(GrpSubject, DestructorSendsDeletedWithSubjectTypeStillKnown)
{
  WATCHER a(1), b(2);
  {
    SUBJECT s;
    a.Subscribe(&s);
    b.Subscribe(&s);
  }
  EXPECT_EQ(a.lastEvent, GRPSUBJECT_EVENT_DELETED);
  EXPECT_EQ(a.seenType, 27);
  EXPECT_EQ(b.GetSubjects()->data[0], nullptr);
}

TEST(GrpSubject, RefusedDeletionStillLeavesNoPointerBehind)
{
  WATCHER a(1, false), b(2);
  SUBJECT* kept = new SUBJECT();
  {
    SUBJECT s;
    a.Subscribe(&s);
    a.Subscribe(kept);
    b.Subscribe(&s);
  }
  EXPECT_EQ(a.lastEvent, GRPSUBJECT_EVENT_DELETED);
  EXPECT_EQ(b.lastEvent, 0); // the refusal stopped the event before b
  // Both forgot the subject: leaving it again touches nothing.
  for (WATCHER* w : {&a, &b})
  {
    EXPECT_EQ(w->GetSubjects()->data[0], nullptr);
    EXPECT_EQ(w->FindSubject(kept), w == &a ? 1 : -1);
  }
  EXPECT_TRUE(a.Unsubscribe(kept));
  delete kept;
}

TEST(GrpSubject, DeletedObserverLeavesEverySubject)
{
  RECORDER r;
  SUBJECT s, t;
  WATCHER* a = new WATCHER(1);
  WATCHER b(2);
  a->Subscribe(&s);
  a->Subscribe(&t);
  a->Subscribe(&s); // twice: notified twice, leaves both places
  b.Subscribe(&s);
  delete a;
  EXPECT_TRUE(s.Notify(5));
  EXPECT_TRUE(t.Notify(5));
  EXPECT_EQ(r.log, (std::vector<int>{2}));
  EXPECT_EQ(s.GetObservers()->size, 1u);
  EXPECT_EQ(t.GetObservers()->size, 0u);
  b.Unsubscribe(&s);
}

TEST(GrpSubject, ObserverAndSubjectGoInEitherOrder)
{
  // Deleted in every order, with observers indexed or not: the sanitizers
  // see no access to what has gone.
  for (int order = 0; order < 4; order++)
  {
    SUBJECT* s = new SUBJECT();
    WATCHER* a = new WATCHER(1, order % 2 == 0);
    if (order >= 2)
      a->IndexSubjects();
    a->Subscribe(s);
    if (order % 2)
    {
      delete s;
      EXPECT_EQ(a->FindSubject(s), -1) << order;
      delete a;
    }
    else
    {
      delete a;
      EXPECT_EQ(s->GetObservers()->size, 0u) << order;
      delete s;
    }
  }
}

TEST(GrpSubject, RemovedObserverForgetsTheSubject)
{
  // Taken off the subject's list by whoever: the observer no longer lists
  // the subject either, so the subject may go first.
  WATCHER* a = new WATCHER(1);
  SUBJECT* s = new SUBJECT();
  a->Subscribe(s);
  a->Subscribe(s);
  s->RemoveObserver(a);
  EXPECT_EQ(a->FindSubject(s), 0); // still listed once on the subject
  s->RemoveObserver(a);
  EXPECT_EQ(a->FindSubject(s), -1);
  delete s;
  delete a;
}

TEST(GrpSubject, DroppedObserversForgetTheSubject)
{
  WATCHER a(1);
  SUBJECT* s = new SUBJECT();
  a.Subscribe(s);
  s->DeleteAllObservers(); // without notice, as owners that go quietly do
  EXPECT_EQ(a.FindSubject(s), -1);
  delete s;
}

// A pair subscribed twice and unsubscribed once stays subscribed once on both
// sides: the observer still leaves the subject when it goes, so the subject's
// next broadcast reaches nobody that has gone (AddressSanitizer), indexed or
// not, whichever goes first.
TEST(GrpSubject, APairSubscribedTwiceIsUndoneEvenlyOnBothSides)
{
  for (int variant = 0; variant < 4; variant++)
  {
    SCOPED_TRACE(variant);
    const bool indexed = variant & 1, subjectFirst = variant & 2;
    RECORDER r;
    SUBJECT* s = new SUBJECT();
    WATCHER* a = new WATCHER(1);
    if (indexed)
      a->IndexSubjects();
    a->Subscribe(s);
    a->Subscribe(s);
    a->Unsubscribe(s);
    EXPECT_EQ(s->GetObservers()->size, 1u);
    EXPECT_GE(a->FindSubject(s), 0);
    EXPECT_TRUE(s->Notify(5));
    EXPECT_EQ(r.log, (std::vector<int>{1}));
    if (subjectFirst)
    {
      delete s;
      EXPECT_EQ(a->FindSubject(s), -1);
      delete a;
      continue;
    }
    delete a;
    EXPECT_EQ(s->GetObservers()->size, 0u);
    EXPECT_TRUE(s->Notify(6));
    EXPECT_EQ(r.log, (std::vector<int>{1}));
    delete s;
  }
}

// Undoing a subscription at the slot where the observer found its subject
// leaves both sides as Unsubscribe does, listed evenly or not, indexed or
// not: the entries left on each side and, once the subject goes, none.
TEST(GrpSubject, UnsubscribingAtAFoundSlotLeavesBothSidesAsUnsubscribeDoes)
{
  enum SHAPE
  {
    TWICE,          // subscribed twice
    OBSERVER_TWICE, // the observer lists the subject once more
    SUBJECT_TWICE,  // the subject lists the observer once more
  };
  auto entries = [](auto* list, auto* item) {
    return std::count(list->data, list->data + list->size, item);
  };
  for (int indexed = 0; indexed < 2; indexed++)
    for (SHAPE shape : {TWICE, OBSERVER_TWICE, SUBJECT_TWICE})
    {
      SCOPED_TRACE(std::to_string(indexed) + " " + std::to_string(shape));
      long left[2][2];
      for (int way = 0; way < 2; way++)
      {
        SUBJECT* s = new SUBJECT();
        WATCHER* a = new WATCHER(1);
        if (indexed)
          a->IndexSubjects();
        a->Subscribe(s);
        if (shape == TWICE)
          a->Subscribe(s);
        else if (shape == OBSERVER_TWICE)
          a->PutSubject(-1, s);
        else
          s->AddObserver(a);
        if (way == 0)
          a->Unsubscribe(s);
        else
          a->UnsubscribeAt((uint32_t)a->FindSubject(s), s);
        left[way][0] = entries(a->GetSubjects(), static_cast<GRPSUBJECT*>(s));
        left[way][1] = entries(s->GetObservers(), static_cast<GRPOBSERVER*>(a));
        delete s;
        EXPECT_EQ(a->FindSubject(s), -1);
        delete a;
      }
      EXPECT_EQ(left[1][0], left[0][0]);
      EXPECT_EQ(left[1][1], left[0][1]);
    }
}

// However many observers a subject has, fewer than it keeps beside its list
// or more: they hear in order, one removed is not called, and after the
// list is dropped the subject takes observers again (AddressSanitizer sees
// the slots freed once).
TEST(GrpSubject, AnyNumberOfObserversHearInOrderBeforeAndAfterTheListIsDropped)
{
  for (int count = 1; count <= 7; count++)
  {
    SCOPED_TRACE(count);
    RECORDER r;
    SUBJECT s;
    std::vector<std::unique_ptr<WATCHER>> watchers;
    std::vector<int> expected;
    for (int i = 0; i < count; i++)
    {
      watchers.push_back(std::make_unique<WATCHER>(i + 1));
      watchers.back()->Subscribe(&s);
      expected.push_back(i + 1);
    }
    EXPECT_TRUE(s.Notify(5));
    EXPECT_EQ(r.log, expected);
    watchers[0]->Unsubscribe(&s);
    expected.erase(expected.begin());
    r.log.clear();
    EXPECT_TRUE(s.Notify(5));
    EXPECT_EQ(r.log, expected);
    s.DeleteAllObservers();
    EXPECT_EQ(s.GetObservers()->size, 0u);
    r.log.clear();
    for (int i = count - 1; i >= 0; i--)
      watchers[i]->Subscribe(&s);
    EXPECT_TRUE(s.Notify(5));
    expected.clear();
    for (int i = count; i >= 1; i--)
      expected.push_back(i);
    EXPECT_EQ(r.log, expected);
  }
}

// A guarded subject notifies on one thread while observers subscribe and
// leave on another: the one listed throughout hears every event once
// (ThreadSanitizer sees the list read and changed from both threads).
TEST(GrpSubject, AGuardedListChangesOnOneThreadWhileAnotherNotifies)
{
  class COUNTER : public GRPOBSERVER
  {
  public:
    bool Notify(int, GRPSUBJECT*) override
    {
      heard++;
      return true;
    }
    std::atomic<int> heard{0};
  };
  SUBJECT s;
  s.GuardObservers();
  COUNTER stays;
  std::vector<std::unique_ptr<COUNTER>> coming(8);
  for (auto& c : coming)
    c.reset(new COUNTER());
  stays.Subscribe(&s);
  const int events = 2000;
  std::atomic<bool> done{false};
  std::thread churn([&] {
    while (!done)
      for (auto& c : coming)
      {
        c->Subscribe(&s);
        c->Unsubscribe(&s);
      }
  });
  for (int i = 0; i < events; i++)
    s.NotifyObservers(5, &s);
  done = true;
  churn.join();
  EXPECT_EQ(stays.heard, events);
  for (auto& c : coming)
    EXPECT_EQ(c->GetSubjects()->Find(&s), -1);
}

namespace
{
// One change to a subject's list: an observer subscribing or unsubscribing
// once, or an owner nulling a slot through the list it is handed.
struct CHANGE
{
  enum KIND
  {
    ADD,
    REMOVE,
    HOLE
  } kind;
  int who; // the observer's number, or the slot for HOLE
};

// What a plain list gives for the same changes: a removal takes the first
// entry out and moves the rest down, an addition fills the first empty slot
// or goes at the end.
void Apply(std::vector<int>& list, const CHANGE& change)
{
  if (change.kind == CHANGE::HOLE)
  {
    list[change.who] = -1;
    return;
  }
  if (change.kind == CHANGE::REMOVE)
  {
    auto at = std::find(list.begin(), list.end(), change.who);
    if (at != list.end())
      list.erase(at);
    return;
  }
  auto empty = std::find(list.begin(), list.end(), -1);
  if (empty != list.end())
    *empty = change.who;
  else
    list.push_back(change.who);
}
} // namespace

TEST(GrpSubject, AManyObserverListChangesAndNotifiesAsAPlainListDoes)
{
  const int many = 300;
  struct ROW
  {
    const char* name;
    std::vector<CHANGE> changes;
  };
  std::vector<CHANGE> frontRun;
  for (int i = 0; i < 250; i++)
    frontRun.push_back({CHANGE::REMOVE, i});
  frontRun.push_back({CHANGE::ADD, 7});
  frontRun.push_back({CHANGE::REMOVE, 280});
  frontRun.push_back({CHANGE::ADD, 3});
  std::vector<CHANGE> backRun;
  for (int i = many - 1; i >= 100; i--)
    backRun.push_back({CHANGE::REMOVE, i});
  backRun.push_back({CHANGE::ADD, 299});
  const std::vector<ROW> rows = {
      {"middle, front, end, then one more", {{CHANGE::REMOVE, 150}, {CHANGE::REMOVE, 0}, {CHANGE::REMOVE, 299}, {CHANGE::ADD, 0}}},
      {"an observer listed twice loses its first entry",
       {{CHANGE::ADD, 10}, {CHANGE::REMOVE, 10}, {CHANGE::ADD, 150}, {CHANGE::REMOVE, 150}, {CHANGE::REMOVE, 150}}},
      {"holes written by an owner are filled first", {{CHANGE::HOLE, 40}, {CHANGE::HOLE, 20}, {CHANGE::REMOVE, 5}, {CHANGE::ADD, 5}, {CHANGE::ADD, 40}}},
      {"most of the front goes, then additions", frontRun},
      {"most of the end goes, then one comes back", backRun},
  };
  for (const ROW& row : rows)
  {
    SUBJECT s;
    std::vector<std::unique_ptr<WATCHER>> watchers;
    std::vector<int> plain;
    for (int i = 0; i < many; i++)
    {
      watchers.emplace_back(new WATCHER(i));
      watchers.back()->Subscribe(&s);
      plain.push_back(i);
    }
    for (const CHANGE& change : row.changes)
    {
      if (change.kind == CHANGE::HOLE)
        s.GetObservers()->data[change.who] = nullptr;
      else if (change.kind == CHANGE::ADD)
        watchers[change.who]->Subscribe(&s);
      else
        watchers[change.who]->Unsubscribe(&s);
      Apply(plain, change);
      // One notice per listed entry, in list order.
      std::vector<int> heard;
      {
        RECORDER r;
        s.Notify(100);
        heard = r.log;
      }
      std::vector<int> expected;
      std::copy_if(plain.begin(), plain.end(), std::back_inserter(expected), [](int who) { return who >= 0; });
      ASSERT_EQ(heard, expected) << row.name;
    }
    std::vector<int> listed;
    KVECTOR<GRPOBSERVER*>* observers = s.GetObservers();
    for (uint32_t i = 0; i < observers->size; i++)
      listed.push_back(observers->data[i] ? static_cast<WATCHER*>(observers->data[i])->tag : -1);
    EXPECT_EQ(listed, plain) << row.name;
  }
}

TEST(GrpSubject, AManyObserverSubjectGoingTellsEachListedEntryAndLeavesNoPointer)
{
  const int many = 200;
  std::vector<std::unique_ptr<WATCHER>> watchers;
  for (int i = 0; i < many; i++)
    watchers.emplace_back(new WATCHER(i));
  std::vector<int> expected;
  RECORDER r;
  {
    auto s = std::make_unique<SUBJECT>();
    for (int i = 0; i < many; i++)
      watchers[i]->Subscribe(s.get());
    watchers[30]->Subscribe(s.get()); // listed twice
    for (int i = 0; i < 60; i++)       // struck slots before the rest
      watchers[i]->Unsubscribe(s.get());
    watchers[120]->Unsubscribe(s.get());
    for (int i = 60; i < many; i++)
      if (i != 120)
        expected.push_back(i);
    expected.push_back(30);
    r.log.clear();
  }
  EXPECT_EQ(r.log, expected);
  for (const std::unique_ptr<WATCHER>& watcher : watchers)
  {
    KVECTOR<GRPSUBJECT*>* subjects = watcher->GetSubjects();
    for (uint32_t i = 0; i < subjects->size; i++)
      EXPECT_EQ(subjects->data[i], nullptr) << watcher->tag;
  }
}
