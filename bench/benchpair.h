#ifndef MOPRA_BENCH_BENCHPAIR_H
#define MOPRA_BENCH_BENCHPAIR_H

#include <algorithm> // nth_element, minmax_element
#include <cstdio> // snprintf
#include <ctime> // clock
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchheap.h"

// The two sides of a pair run in turn in one benchmark, one round per
// iteration, the first side first in even rounds and second in odd ones,
// so that the load of a shared machine falls on both alike. Each side
// starts from the settled heap and is timed from its start to its lap's
// Stop(): what it does after (checks, freeing what the user would keep) is
// not timed. Both sides are timed by the process's CPU time, which a busy
// machine's waits for a core do not enter. Both sides are run once untimed
// before the rounds.
//
// Counters: "ratio" the median over the rounds of the first side's time
// over the second's, "ratio_low"/"ratio_high" the smallest and largest
// round, "first_ms"/"second_ms" the sides' median times. The label lists
// the ratio of each round in turn. On a busy machine one round's ratio
// moves by a quarter or more; about 30 rounds keep the medians of separate
// runs within 20 % of each other.
namespace BENCHPAIR
{
// One side's run, timed until Stop().
class LAP
{
public:
  // Times from here: what the side did before (making what it frees) is
  // not counted.
  void Restart()
  {
    start = Now();
    seconds = -1.0;
  }
  void Stop()
  {
    if (seconds < 0.0)
      seconds = Now() - start;
  }
  double Seconds()
  {
    Stop();
    return seconds;
  }

private:
  static double Now() { return (double)std::clock() / CLOCKS_PER_SEC; }
  double start = Now(), seconds = -1.0;
};

// Runs the side (bool side(LAP&): false when its work went wrong) from the
// settled heap; seconds: its time.
template <class SIDE>
bool RunSide(SIDE& side, double& seconds)
{
  BENCHHEAP::Settle();
  LAP lap;
  bool done = side(lap);
  seconds = lap.Seconds();
  return done;
}

// A side whose work makes what the user keeps (a loaded mesh, written
// records): make(&kept) is timed; kept is let go of after the lap, untimed.
template <class KEPT, class MAKE>
auto Keeping(MAKE make)
{
  return [make](LAP& lap) {
    KEPT kept;
    const bool done = make(&kept);
    lap.Stop();
    return done;
  };
}

// The ratios with two decimals, in the order of the rounds.
inline std::string Rounds(const std::vector<double>& ratios)
{
  std::string label = "rounds:";
  for (double ratio : ratios)
  {
    char number[32];
    snprintf(number, sizeof number, " %.2f", ratio);
    label += number;
  }
  return label;
}

inline double Median(std::vector<double> values)
{
  if (values.empty())
    return 0.0;
  const size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + half, values.end());
  double upper = values[half];
  if (values.size() % 2)
    return upper;
  return (upper + *std::max_element(values.begin(), values.begin() + half)) / 2.0;
}

// One side on its own, for a row beside the pair: run once untimed, then
// once per iteration; stops with an error when it goes wrong.
template <class ONCE>
void RunAlone(benchmark::State& state, ONCE once)
{
  if (!once())
  {
    state.SkipWithError("file not read");
    return;
  }
  for (auto _ : state)
    if (!once())
    {
      state.SkipWithError("file not read");
      break;
    }
}

template <class FIRST, class SECOND>
void Run(benchmark::State& state, FIRST first, SECOND second)
{
  double a = 0.0, b = 0.0;
  if (!RunSide(first, a) || !RunSide(second, b))
  {
    state.SkipWithError("a side of the pair went wrong");
    return;
  }
  std::vector<double> firsts, seconds, ratios;
  for (auto _ : state)
  {
    const bool firstFirst = ratios.size() % 2 == 0;
    const bool done = firstFirst ? RunSide(first, a) && RunSide(second, b) : RunSide(second, b) && RunSide(first, a);
    if (!done)
    {
      state.SkipWithError("a side of the pair went wrong");
      break;
    }
    firsts.push_back(a);
    seconds.push_back(b);
    ratios.push_back(a / b);
  }
  if (ratios.empty())
    return;
  auto range = std::minmax_element(ratios.begin(), ratios.end());
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_low"] = *range.first;
  state.counters["ratio_high"] = *range.second;
  state.counters["first_ms"] = Median(firsts) * 1000.0;
  state.counters["second_ms"] = Median(seconds) * 1000.0;
  state.SetLabel(Rounds(ratios));
}
} // namespace BENCHPAIR

#endif
