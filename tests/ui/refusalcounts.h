#ifndef MOPRA_TESTS_UI_REFUSALCOUNTS_H
#define MOPRA_TESTS_UI_REFUSALCOUNTS_H

// The requests a page sweep refuses (tests/support/refusal.h): every
// nothrow request of the work, and its throwing requests (std::string,
// containers, plain new) each up to the first ones, then every stride-th:
// a page makes thousands of those, most the same few kinds over again, and
// every count of them would cost CI minutes.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/refusal.h"

struct REFUSALCOUNT
{
  uint64_t n;
  int kinds;
  uint64_t of;
  std::string Trace() const
  {
    return std::string(kinds == REFUSAL::NOTHROW_NEW ? "nothrow" : "throwing") + " request " + std::to_string(n) +
           " of " + std::to_string(of);
  }
};

template <typename WORK>
std::vector<REFUSALCOUNT> RefusalCounts(WORK work, uint64_t first, uint64_t stride)
{
  std::vector<REFUSALCOUNT> counts;
  const uint64_t nothrow = CountRequests(work, REFUSAL::NOTHROW_NEW);
  for (uint64_t n = 1; n <= nothrow; n++)
    counts.push_back({n, REFUSAL::NOTHROW_NEW, nothrow});
  const uint64_t throwing = CountRequests(work, REFUSAL::THROWING_NEW);
  for (uint64_t n = 1; n <= throwing; n += n < first ? 1 : stride)
    counts.push_back({n, REFUSAL::THROWING_NEW, throwing});
  return counts;
}

#endif
