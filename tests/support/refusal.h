#ifndef MOPRA_TESTS_SUPPORT_REFUSAL_H
#define MOPRA_TESTS_SUPPORT_REFUSAL_H

// Memory that runs out. A test program that links mopra_refusingnew has
// the nothrow forms of operator new replaced: a test arms them to refuse
// the n-th nothrow allocation of its own thread, for every n its work
// makes, and the code must answer cleanly. Only the program's own code is
// refused: requests of shared libraries (a GL driver's shader compiler)
// are neither counted nor refused. The throwing forms stay as they
// are; unarmed, every request goes on to the allocator that would have
// served it.
#include <cstdint>

namespace REFUSALSTATE
{
inline thread_local uint64_t refuseAt = 0; // 0: not armed
inline thread_local uint64_t asked = 0;    // nothrow requests since armed
} // namespace REFUSALSTATE

// While it lives, the n-th nothrow request of this thread is refused; n 0
// refuses none and counts them.
class REFUSAL
{
public:
  explicit REFUSAL(uint64_t n)
  {
    REFUSALSTATE::asked = 0;
    REFUSALSTATE::refuseAt = n ? n : UINT64_MAX;
  }
  ~REFUSAL() { REFUSALSTATE::refuseAt = 0; }
  REFUSAL(const REFUSAL&) = delete;
  REFUSAL& operator=(const REFUSAL&) = delete;
  uint64_t Asked() const { return REFUSALSTATE::asked; }
  // True when this request is the one to refuse.
  static bool Refuses() { return REFUSALSTATE::refuseAt && ++REFUSALSTATE::asked == REFUSALSTATE::refuseAt; }
};

// The nothrow requests the work makes when none is refused.
template <typename WORK>
uint64_t CountRequests(WORK work)
{
  REFUSAL counting(0);
  work();
  return counting.Asked();
}

#endif
