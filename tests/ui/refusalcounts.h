#ifndef MOPRA_TESTS_UI_REFUSALCOUNTS_H
#define MOPRA_TESTS_UI_REFUSALCOUNTS_H

// The requests a page sweep refuses (tests/support/refusal.h): every
// nothrow request of the work, and its throwing requests (std::string,
// containers, plain new) each up to the first ones, then every stride-th:
// a page makes thousands of those, most the same few kinds over again, and
// every count of them would cost CI minutes.
#include <cstdint>
#include <vector>

#include "tests/support/refusal.h"

template <typename WORK>
std::vector<REFUSALCOUNT> RefusalCounts(WORK work, uint64_t first, uint64_t stride)
{
  std::vector<REFUSALCOUNT> counts = SweepCounts(work, REFUSAL::NOTHROW_NEW);
  const std::vector<REFUSALCOUNT> throwing = SweepCounts(work, REFUSAL::THROWING_NEW, first, stride);
  counts.insert(counts.end(), throwing.begin(), throwing.end());
  return counts;
}

#endif
