#ifndef MOPRA_FOUNDATION_KJSONSOURCE_H
#define MOPRA_FOUNDATION_KJSONSOURCE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/karena.h"

// What one parsed document shares among its nodes: its text, of which the
// longer texts are ranges, and the memory its objects and arrays were made
// in. Each range and each block taken holds it; it goes with the last.
class KJSONSOURCE
{
public:
  std::string text;

  explicit KJSONSOURCE(std::string&& text) : text(std::move(text)) {}
  KJSONSOURCE(const KJSONSOURCE&) = delete;
  KJSONSOURCE& operator=(const KJSONSOURCE&) = delete;

  void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
  // The same while the reader that made the source is its only user (no
  // other thread can see it yet): no locked instruction.
  void RetainOwned() { refs.store(refs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  void Release(uint32_t count = 1)
  {
    if (refs.fetch_sub(count, std::memory_order_acq_rel) == count)
      delete this;
  }
  // Releases gathered while a tree is taken apart, given back at once.
  class BATCH
  {
  public:
    BATCH() = default;
    BATCH(const BATCH&) = delete;
    BATCH& operator=(const BATCH&) = delete;
    ~BATCH() { Flush(); }
    void Add(KJSONSOURCE* to)
    {
      if (to != source)
      {
        Flush();
        source = to;
      }
      count++;
    }
    void Flush()
    {
      if (source)
        source->Release(count);
      source = nullptr;
      count = 0;
    }

  private:
    KJSONSOURCE* source = nullptr;
    uint32_t count = 0;
  };
  // A block of that many bytes (8-aligned) that lives as long as the
  // source, which it holds. For the reader only: not for two threads.
  void* Take(size_t bytes);

private:
  std::atomic<uint32_t> refs{1};
  // Small documents stay small: blocks from 4 KB, doubling up to the
  // arena's largest block, which freed documents hand to the next parse
  // instead of back to the system.
  KARENA memory{4096, KARENA::LARGEST_BLOCK};

  ~KJSONSOURCE() = default;
};

#endif
