#include <algorithm> // reverse, shuffle
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"
#include "tests/support/refusal.h"

namespace
{
class LISTENER : public GRPOBSERVER
{
public:
  bool Notify(int, GRPSUBJECT*) override { return true; }
};

class SOURCE : public GRPSUBJECT
{
};

// What the index must answer: the linear searches of the list.
void ExpectSameAnswers(LISTENER& indexed, const std::vector<std::unique_ptr<SOURCE>>& sources)
{
  KVECTOR<GRPSUBJECT*>* list = indexed.GetSubjects();
  for (const std::unique_ptr<SOURCE>& source : sources)
    ASSERT_EQ(indexed.FindSubject(source.get()), list->Find(source.get()));
  ASSERT_EQ(indexed.FindFreeSlot(), list->Find(nullptr));
}
} // namespace

// Random subscriptions, removals, slot reuse and clears: the indexed list
// holds what the plain one holds and answers every search as a scan would.
TEST(GRPOBSERVERINDEX, AnswersAsTheLinearSearchesDo)
{
  std::mt19937 random(38);
  // The listeners outlive the sources, which leave them as they go.
  LISTENER indexed;
  LISTENER plain;
  indexed.IndexSubjects();
  std::vector<std::unique_ptr<SOURCE>> sources;
  for (int i = 0; i < 60; i++)
    sources.emplace_back(new SOURCE());
  for (int step = 0; step < 3000; step++)
  {
    SOURCE* source = sources[random() % sources.size()].get();
    switch (random() % 10)
    {
    case 0:
      if (step % 2)
      {
        indexed.ClearSubjects();
        plain.ClearSubjects();
      }
      else
      {
        indexed.LeaveEachSubject();
        plain.LeaveEachSubject();
      }
      break;
    case 1:
    case 2:
    case 3:
      indexed.Unsubscribe(source);
      plain.Unsubscribe(source);
      break;
    case 4:
      indexed.Subscribe(source);
      plain.Subscribe(source);
      break;
    default:
      // Watch: once per subject, into the first free slot.
      for (LISTENER* listener : {&indexed, &plain})
        if (listener->FindSubject(source) < 0)
        {
          listener->PutSubject(listener->FindFreeSlot(), source);
          source->AddObserver(listener);
        }
      break;
    }
    ASSERT_EQ(indexed.GetSubjects()->size, plain.GetSubjects()->size);
    for (uint32_t i = 0; i < plain.GetSubjects()->size; i++)
      ASSERT_EQ(indexed.GetSubjects()->data[i], plain.GetSubjects()->data[i]) << "step " << step;
    ExpectSameAnswers(indexed, sources);
  }
}

// Leaving every subject at once: each subject drops every entry of the
// observer, whose list and index are then empty and filled anew from the
// first slot.
TEST(GRPOBSERVERINDEX, LeavingEachSubjectEmptiesBothSides)
{
  for (bool index : {false, true})
  {
    SCOPED_TRACE(index ? "indexed" : "plain");
    std::vector<std::unique_ptr<SOURCE>> sources;
    for (int i = 0; i < 5; i++)
      sources.emplace_back(new SOURCE());
    std::unique_ptr<LISTENER> listener(new LISTENER());
    if (index)
      listener->IndexSubjects();
    for (const std::unique_ptr<SOURCE>& source : sources)
      listener->Subscribe(source.get());
    // Listed twice on both sides, with a gap between.
    listener->Subscribe(sources[2].get());
    listener->Unsubscribe(sources[4].get());
    listener->LeaveEachSubject();
    EXPECT_EQ(listener->GetSubjects()->size, 0u);
    for (const std::unique_ptr<SOURCE>& source : sources)
    {
      EXPECT_LT(source->GetObservers()->Find(listener.get()), 0);
      EXPECT_EQ(listener->FindSubject(source.get()), -1);
    }
    EXPECT_EQ(listener->FindFreeSlot(), -1);
    listener->Subscribe(sources[3].get());
    EXPECT_EQ(listener->FindSubject(sources[3].get()), 0);
    // Neither side keeps a pointer to the other (sanitizers): the
    // listener goes first, then the subjects.
    listener.reset();
  }
}

// Subjects set aside while most of them go, in the order they came, in the
// reverse order and scrambled, some listed twice or each once: those that
// go and those that drop the observer are not told again at the end; the
// others are left once per entry; a subscription made meanwhile stays on
// both sides. Nothing keeps a pointer to what has gone (sanitizers).
TEST(GRPOBSERVERINDEX, SubjectsSetAsideAreLeftOnceUnlessTheyWent)
{
  const int count = 40;
  for (int run = 0; run < 6; run++)
  {
    const int order = run % 3;
    const std::vector<int> twice = run < 3 ? std::vector<int>{3, 4, 32} : std::vector<int>{};
    SCOPED_TRACE(run);
    std::vector<std::unique_ptr<SOURCE>> sources;
    for (int i = 0; i < count; i++)
      sources.emplace_back(new SOURCE());
    LISTENER listener;
    listener.IndexSubjects();
    for (const std::unique_ptr<SOURCE>& source : sources)
      listener.Subscribe(source.get());
    // Listed twice on both sides: one that goes, one that stays, one that
    // drops one of its entries.
    for (int again : twice)
      listener.Subscribe(sources[again].get());
    listener.SetSubjectsAside();
    EXPECT_EQ(listener.FindSubject(sources[0].get()), -1);
    // Sources 0-29 go but for 4; 30 drops the listener, 32 one of its
    // entries; 31 is subscribed again.
    std::vector<int> going;
    for (int i = 0; i < 30; i++)
      if (i != 4)
        going.push_back(i);
    if (order == 1)
      std::reverse(going.begin(), going.end());
    if (order == 2)
      std::shuffle(going.begin(), going.end(), std::mt19937(7));
    for (int i : going)
      sources[i].reset();
    sources[30]->RemoveObserver(&listener);
    sources[32]->RemoveObserver(&listener);
    listener.Subscribe(sources[31].get());
    EXPECT_EQ(listener.FindSubject(sources[31].get()), 0);
    listener.LeaveSubjectsSetAside();
    for (int i = 0; i < count; i++)
    {
      if (!sources[i])
        continue;
      const int expected = i == 31 ? 1 : 0;
      EXPECT_EQ(sources[i]->GetObservers()->size, (uint32_t)expected) << i;
      EXPECT_EQ(listener.FindSubject(sources[i].get()), i == 31 ? 0 : -1) << i;
    }
    // The listener goes first (it leaves 31), then the subjects.
  }
}

// Subscriptions undone and made again while the list is set aside: at the
// end each side lists the other as often, and a notice reaches the listener
// once per entry.
TEST(GRPOBSERVERINDEX, SubscriptionsChangedWhileSetAsideStayEvenOnBothSides)
{
  struct ROW
  {
    int before;  // subscriptions before the set-aside
    int undone;  // unsubscribed while set aside
    int after;   // subscribed again while set aside
  };
  const ROW rows[] = {{2, 1, 2}, {2, 2, 1}, {1, 1, 1}, {3, 1, 1}, {2, 0, 2}, {1, 0, 0}};
  for (const ROW& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.before << " " << row.undone << " " << row.after);
    SOURCE source;
    struct COUNTING : LISTENER
    {
      int told = 0;
      bool Notify(int, GRPSUBJECT*) override { return ++told > 0; }
    } listener;
    listener.IndexSubjects();
    for (int i = 0; i < row.before; i++)
      listener.Subscribe(&source);
    listener.SetSubjectsAside();
    for (int i = 0; i < row.undone; i++)
      listener.Unsubscribe(&source);
    for (int i = 0; i < row.after; i++)
      listener.Subscribe(&source);
    listener.LeaveSubjectsSetAside();
    KVECTOR<GRPSUBJECT*>* subjects = listener.GetSubjects();
    KVECTOR<GRPOBSERVER*>* observers = source.GetObservers();
    uint32_t listedByListener = 0;
    uint32_t listedBySource = 0;
    for (uint32_t i = 0; i < subjects->size; i++)
      listedByListener += subjects->data[i] == &source;
    for (uint32_t i = 0; i < observers->size; i++)
      listedBySource += observers->data[i] == &listener;
    // What was set aside ends; what was made meanwhile stays.
    EXPECT_EQ(listedByListener, (uint32_t)row.after);
    EXPECT_EQ(listedBySource, (uint32_t)row.after);
    source.NotifyObservers(100, &source);
    EXPECT_EQ(listener.told, row.after);
  }
}

// Subjects set aside, then most of them going (scrambled, some listed
// twice) and one dropping the observer, and the set-aside ended by the
// observer's own call or by its end: with each request of that refused in
// turn, nothing throws, each subject still there lists the observer no
// more, and nothing reads what has gone (sanitizers).
TEST(GRPOBSERVERINDEX, SubjectsGoingWhileSetAsideNeedNoMemory)
{
  const int count = 40;
  for (bool byItsEnd : {false, true})
  {
    SCOPED_TRACE(byItsEnd ? "ended by the observer's end" : "ended by its call");
    uint64_t requests = 0;
    for (uint64_t n = 0; n <= requests + 1; n++)
    {
      SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
      std::vector<std::unique_ptr<SOURCE>> sources;
      for (int i = 0; i < count; i++)
        sources.emplace_back(new SOURCE());
      std::unique_ptr<LISTENER> listener(new LISTENER());
      LISTENER* listening = listener.get();
      listener->IndexSubjects();
      for (const std::unique_ptr<SOURCE>& source : sources)
        listener->Subscribe(source.get());
      for (int again : {3, 4, 32})
        listener->Subscribe(sources[again].get());
      listener->SetSubjectsAside();
      std::vector<int> going;
      for (int i = 0; i < 30; i++)
        if (i != 4)
          going.push_back(i);
      std::shuffle(going.begin(), going.end(), std::mt19937(7));
      {
        REFUSAL refusal(n, REFUSAL::NEW);
        EXPECT_NO_THROW({
          for (int i : going)
            sources[i].reset();
          sources[30]->RemoveObserver(listener.get());
          if (byItsEnd)
            listener.reset();
          else
            listener->LeaveSubjectsSetAside();
        });
        if (n == 0)
          requests = refusal.Asked();
      }
      for (int i = 0; i < count; i++)
        if (sources[i])
        {
          EXPECT_EQ(sources[i]->GetObservers()->Find(listening), -1) << i;
        }
    }
    EXPECT_GT(requests, 2u);
  }
}
