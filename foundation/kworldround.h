#ifndef MOPRA_FOUNDATION_KWORLDROUND_H
#define MOPRA_FOUNDATION_KWORLDROUND_H

#include <atomic>
#include <cstdint>

// Numbers the rounds in which nodes make their world matrices: each round
// a new number, never 0 (the round of a node never made).
namespace KWORLDROUND
{
inline uint32_t Begin()
{
  static std::atomic<uint32_t> rounds{0};
  uint32_t round = rounds.fetch_add(1, std::memory_order_relaxed) + 1;
  return round ? round : rounds.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace KWORLDROUND

#endif
