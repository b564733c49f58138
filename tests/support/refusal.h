#ifndef MOPRA_TESTS_SUPPORT_REFUSAL_H
#define MOPRA_TESTS_SUPPORT_REFUSAL_H

// Memory that runs out. A test program that links mopra_refusingnew has
// operator new and new[] replaced (a refused throwing form throws
// std::bad_alloc, a refused nothrow form gives null), and one that links
// mopra_refusingmalloc the malloc, calloc and realloc calls of its own code:
// a test arms them to refuse the n-th request of its own thread, for every
// n its work makes, and the code must answer cleanly. Only the program's
// own code is refused: requests of shared libraries (a GL driver's shader
// compiler) are neither counted nor refused. Unarmed, every request goes on
// to the allocator that would have served it.
#include <cstdint>
#include <string>
#include <vector>

namespace REFUSALSTATE
{
inline thread_local uint64_t refuseAt = 0; // 0: not armed
inline thread_local uint64_t asked = 0;    // requests since armed
inline thread_local int kinds = 0;         // the kinds armed
} // namespace REFUSALSTATE

// While it lives, the n-th request of this thread of the kinds given is
// refused; n 0 refuses none and counts them.
class REFUSAL
{
public:
  // Kinds of requests.
  enum
  {
    NOTHROW_NEW = 1,
    C_HEAP = 2,       // malloc, calloc, realloc
    EVERY = NOTHROW_NEW | C_HEAP,
    THROWING_NEW = 4, // new and new[] that throw std::bad_alloc
    NEW = NOTHROW_NEW | THROWING_NEW
  };

  explicit REFUSAL(uint64_t n, int kinds = NOTHROW_NEW)
  {
    REFUSALSTATE::asked = 0;
    REFUSALSTATE::kinds = kinds;
    REFUSALSTATE::refuseAt = n ? n : UINT64_MAX;
  }
  ~REFUSAL() { REFUSALSTATE::refuseAt = 0; }
  REFUSAL(const REFUSAL&) = delete;
  REFUSAL& operator=(const REFUSAL&) = delete;
  uint64_t Asked() const { return REFUSALSTATE::asked; }
  // True when this request, of this kind, is the one to refuse.
  static bool Refuses(int kind = NOTHROW_NEW)
  {
    return REFUSALSTATE::refuseAt && (REFUSALSTATE::kinds & kind) &&
           ++REFUSALSTATE::asked == REFUSALSTATE::refuseAt;
  }
};

// While it lives, this thread's requests are neither counted nor refused:
// the test's own bookkeeping (a log line captured) inside a refusal.
class REFUSALPAUSE
{
public:
  REFUSALPAUSE() : refuseAt(REFUSALSTATE::refuseAt) { REFUSALSTATE::refuseAt = 0; }
  ~REFUSALPAUSE() { REFUSALSTATE::refuseAt = refuseAt; }
  REFUSALPAUSE(const REFUSALPAUSE&) = delete;
  REFUSALPAUSE& operator=(const REFUSALPAUSE&) = delete;

private:
  uint64_t refuseAt;
};

// The requests of the kinds given the work makes when none is refused.
template <typename WORK>
uint64_t CountRequests(WORK work, int kinds = REFUSAL::NOTHROW_NEW)
{
  REFUSAL counting(0, kinds);
  work();
  return counting.Asked();
}

// One request of a refusal sweep: the n-th of the `of` requests of the kinds
// given that the work makes.
struct REFUSALCOUNT
{
  uint64_t n;
  int kinds;
  uint64_t of;
  std::string Trace() const
  {
    const char* kind = kinds == REFUSAL::NOTHROW_NEW ? "nothrow " : kinds == REFUSAL::THROWING_NEW ? "throwing " : "";
    return kind + std::string("request ") + std::to_string(n) + " of " + std::to_string(of);
  }
};

// The requests of a sweep that refuses each request of the kinds given the
// work makes in turn (counted with none refused): each of the first ones,
// then every stride-th.
template <typename WORK>
std::vector<REFUSALCOUNT> SweepCounts(WORK work, int kinds, uint64_t first = UINT64_MAX, uint64_t stride = 1)
{
  std::vector<REFUSALCOUNT> counts;
  const uint64_t of = CountRequests(work, kinds);
  for (uint64_t n = 1; n <= of; n += n < first ? 1 : stride)
    counts.push_back({n, kinds, of});
  return counts;
}

// What the work gives with its n-th request of the kinds given refused.
template <typename WORK>
auto Refused(uint64_t n, WORK work, int kinds = REFUSAL::NOTHROW_NEW)
{
  REFUSAL refusal(n, kinds);
  return work();
}

#endif
