#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/os/osthread.h"

namespace
{
struct THREADS : testing::Test
{
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  ~THREADS() override { MOPRA::FACTORY::DelInstance(); }
};

struct WORK
{
  std::atomic<int> steps{0};
  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  std::string name;
  KTHREAD* thread = nullptr;
};

uint32_t CountToThree(void* argument)
{
  WORK* work = (WORK*)argument;
  work->name = OSTHREAD::GetCurrentName();
  for (int i = 0; i < 3; i++)
    work->steps++;
  return 0;
}

// Runs until it is asked to stop.
uint32_t RunUntilStopped(void* argument)
{
  WORK* work = (WORK*)argument;
  while (!work->thread->IsStopRequested())
  {
    work->steps++;
    std::this_thread::yield();
  }
  work->ended = true;
  return 0;
}

uint32_t ExitEarly(void* argument)
{
  WORK* work = (WORK*)argument;
  work->steps = 1;
  work->thread->Exit();
  work->steps = 2; // never reached
  return 0;
}
} // namespace

TEST_F(THREADS, StartRunsTheRoutineAndWaitWaitsForItsEnd)
{
  WORK work;
  KTHREAD* thread = platform->CreateThread("counter", CountToThree, &work);
  EXPECT_EQ(work.steps, 0); // made, not started
  ASSERT_TRUE(thread->Start());
  EXPECT_FALSE(thread->Start()); // once only
  EXPECT_TRUE(thread->Wait(0));
  EXPECT_EQ(work.steps, 3);
  EXPECT_EQ(work.name, "counter");
  EXPECT_TRUE(thread->Wait(0)); // ended before
  delete thread;
}

TEST_F(THREADS, LongNamesAreCutToFifteenCharacters)
{
  WORK work;
  KTHREAD* thread = platform->CreateThread("loaderpassthread", CountToThree, &work);
  ASSERT_TRUE(thread->Start());
  thread->Wait(0);
  EXPECT_EQ(work.name, "loaderpassthrea");
  EXPECT_EQ(thread->GetName(), "loaderpassthread");
  delete thread;
}

TEST_F(THREADS, TerminateSetsTheStopFlagAndJoins)
{
  WORK work;
  work.thread = platform->CreateThread("worker", RunUntilStopped, &work);
  ASSERT_TRUE(work.thread->Start());
  // A busy machine may start the routine late: wait for its first step.
  while (work.steps == 0)
    std::this_thread::yield();
  EXPECT_FALSE(work.thread->Wait(20)); // still running
  EXPECT_FALSE(work.ended);
  EXPECT_TRUE(work.thread->Terminate());
  EXPECT_TRUE(work.ended); // the routine returned before Terminate did
  int steps = work.steps;
  EXPECT_GT(steps, 0);
  EXPECT_TRUE(work.thread->Wait(0));
  EXPECT_EQ(work.steps, steps);
  delete work.thread;
}

TEST_F(THREADS, DeletingARunningThreadStopsItFirst)
{
  WORK work;
  work.thread = platform->CreateThread("worker", RunUntilStopped, &work);
  ASSERT_TRUE(work.thread->Start());
  while (work.steps == 0)
    std::this_thread::yield();
  EXPECT_FALSE(work.ended);
  delete work.thread; // returns only after the routine has ended
  EXPECT_TRUE(work.ended);
  EXPECT_GT(work.steps, 0);
}

TEST_F(THREADS, ExitEndsTheCallingThread)
{
  WORK work;
  work.thread = platform->CreateThread("exiting", ExitEarly, &work);
  ASSERT_TRUE(work.thread->Start());
  EXPECT_TRUE(work.thread->Wait(0));
  EXPECT_EQ(work.steps, 1);
  delete work.thread;
}

TEST_F(THREADS, MutexIsReentrantForItsOwner)
{
  KMUTEX* mutex = platform->CreateMutex();
  EXPECT_FALSE(mutex->IsLocked());
  EXPECT_TRUE(mutex->Lock());
  EXPECT_TRUE(mutex->Lock());
  EXPECT_TRUE(mutex->IsLocked());
  EXPECT_TRUE(mutex->Unlock());
  EXPECT_FALSE(mutex->IsLocked()); // a flag, not a count

  // Another thread still blocks until the second unlock: it gets the
  // mutex only after this thread has said it lets go.
  std::atomic<bool> trying{false}, lettingGo{false}, taken{false}, takenAfterLettingGo{false};
  std::thread other([&] {
    trying = true;
    KMUTEXLOCK lock(mutex);
    takenAfterLettingGo = lettingGo.load();
    taken = true;
  });
  while (!trying)
    std::this_thread::yield();
  // Time for the other thread to reach the lock, were it free.
  for (int i = 0; i < 1000 && !taken; i++)
    std::this_thread::yield();
  EXPECT_FALSE(taken);
  lettingGo = true;
  EXPECT_TRUE(mutex->Unlock());
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(takenAfterLettingGo);
  // Unlocking a mutex this thread does not hold fails (ThreadSanitizer
  // reports the attempt itself, so its build leaves it out).
#ifndef __SANITIZE_THREAD__
  EXPECT_FALSE(mutex->Unlock());
#endif
  delete mutex;
}

TEST_F(THREADS, ScopedLocksExcludeEachOther)
{
  KMUTEX* mutex = platform->CreateMutex();
  int counter = 0; // guarded by the mutex
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  auto work = [&] {
    for (int i = 0; i < 2000; i++)
    {
      KMUTEXLOCK lock(mutex);
      if (inside.fetch_add(1) != 0)
        overlap = true;
      counter++;
      inside--;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(counter, 4000);
  delete mutex;
}

TEST_F(THREADS, ANullScopedLockGuardsNothing)
{
  KMUTEXLOCK lock(nullptr);
  EXPECT_TRUE(lock.Lock());
  EXPECT_FALSE(lock.IsHeld());
}

TEST_F(THREADS, TimerCountsMonotonicMicroseconds)
{
  struct FAKE : MOPRA::TIMER
  {
    uint64_t now = 5000000;
    uint64_t GetTicks() override { return now; }
  } timer;
  timer.Reset();
  timer.now += 999;
  EXPECT_EQ(timer.GetElapsedMilliseconds(), 0u);
  timer.now += 1;
  EXPECT_EQ(timer.GetElapsedMilliseconds(), 1u);
  timer.now += 1999999 - 1000;
  EXPECT_EQ(timer.GetElapsedSeconds(), 1u);
  timer.AddToElapsed(1);
  EXPECT_EQ(timer.GetElapsedMicroseconds(), 2000000u);

  // The real timer, read between two steady-clock readings on each side:
  // it never goes back, and what it counts lies within what the steady
  // clock saw, in microseconds.
  using STEADY = std::chrono::steady_clock;
  auto micros = [](STEADY::duration d) { return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(d).count(); };
  MOPRA::TIMER* real = platform->CreateTimer();
  STEADY::time_point before = STEADY::now();
  uint64_t first = real->GetElapsedMicroseconds();
  STEADY::time_point afterFirst = STEADY::now();
  uint64_t last = first;
  for (int i = 0; i < 10000000 && last < first + 2000; i++)
  {
    uint64_t now = real->GetElapsedMicroseconds();
    ASSERT_GE(now, last);
    last = now;
  }
  STEADY::time_point beforeLast = STEADY::now();
  last = real->GetElapsedMicroseconds();
  STEADY::time_point after = STEADY::now();
  EXPECT_GE(last, first + 2000);
  EXPECT_GE(last - first + 1, micros(beforeLast - afterFirst));
  EXPECT_LE(last - first, micros(after - before) + 1);
  delete real;
}
