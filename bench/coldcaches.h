#ifndef MOPRA_BENCH_COLDCACHES_H
#define MOPRA_BENCH_COLDCACHES_H

#include <vector>

#include <benchmark/benchmark.h>

// Writes over more memory than the caches hold, so that what was made
// before is read from memory again: both sides of a pair start cold, where
// the smaller side's data would otherwise still be in the caches and the
// larger side's not.
inline void ColdCaches()
{
  static std::vector<char> sweep(64 << 20);
  for (size_t i = 0; i < sweep.size(); i += 64)
    sweep[i]++;
  benchmark::DoNotOptimize(sweep.data());
}

#endif
