#ifndef MOPRA_FOUNDATION_KJSONITEMS_H
#define MOPRA_FOUNDATION_KJSONITEMS_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include "foundation/kjsonsource.h"

// A growable array of nodes in one block, one pointer wide while empty:
// size, index, iteration in order, appends. Like a std::vector, a growth
// moves the items. A reader makes the block in its document's memory.
template <typename NODE>
class KJSONITEMS
{
public:
  typedef NODE value_type;
  typedef NODE* iterator;
  typedef const NODE* const_iterator;
  typedef size_t size_type;

  KJSONITEMS() = default;
  KJSONITEMS(const KJSONITEMS& other)
  {
    reserve(other.size());
    for (const NODE& item : other)
      push_back(item);
  }
  KJSONITEMS(KJSONITEMS&& other) noexcept : block(other.block) { other.block = nullptr; }
  KJSONITEMS& operator=(const KJSONITEMS& other)
  {
    if (this != &other)
    {
      KJSONITEMS copy(other);
      std::swap(block, copy.block);
    }
    return *this;
  }
  KJSONITEMS& operator=(KJSONITEMS&& other) noexcept
  {
    if (this != &other)
    {
      KJSONITEMS taken(std::move(other));
      std::swap(block, taken.block);
    }
    return *this;
  }
  ~KJSONITEMS() { clear(); }

  size_t size() const { return block ? block->size : 0; }
  size_t capacity() const { return block ? block->capacity : 0; }
  bool empty() const { return size() == 0; }
  NODE* data() { return block ? Items(block) : nullptr; }
  const NODE* data() const { return block ? Items(block) : nullptr; }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  NODE& operator[](size_t at) { return data()[at]; }
  const NODE& operator[](size_t at) const { return data()[at]; }
  NODE& at(size_t index)
  {
    if (index >= size())
      throw std::out_of_range("KJSONITEMS::at");
    return data()[index];
  }
  const NODE& at(size_t index) const { return const_cast<KJSONITEMS*>(this)->at(index); }
  NODE& front() { return data()[0]; }
  NODE& back() { return data()[size() - 1]; }
  const NODE& front() const { return data()[0]; }
  const NODE& back() const { return data()[size() - 1]; }

  void reserve(size_t count)
  {
    if (count > capacity())
      Regrow(count, nullptr);
  }
  // The same in the document's memory.
  void Reserve(size_t count, KJSONSOURCE* memory)
  {
    if (count > capacity())
      Regrow(count, memory);
  }
  template <typename... ARGS>
  NODE& emplace_back(ARGS&&... args)
  {
    if (size() == capacity())
      Regrow(capacity() < 4 ? 4 : capacity() * 2, nullptr);
    NODE* made = new (Items(block) + block->size) NODE(std::forward<ARGS>(args)...);
    block->size++;
    return *made;
  }
  void push_back(const NODE& item)
  {
    // The item may be one of these: copied before a growth moves it.
    NODE copy(item);
    emplace_back(std::move(copy));
  }
  void push_back(NODE&& item) { emplace_back(std::move(item)); }
  void pop_back()
  {
    back().~NODE();
    block->size--;
  }
  void clear()
  {
    KJSONSOURCE::BATCH batch;
    Dispose(batch);
  }
  // Empties the array; the sources its parts held are released through
  // the batch. The items are taken apart by their own Dispose.
  void Dispose(KJSONSOURCE::BATCH& batch)
  {
    if (!block)
      return;
    for (NODE& item : *this)
      item.Dispose(batch);
    if (block->memory)
      batch.Add(block->memory);
    else
      ::operator delete(block);
    block = nullptr;
  }

private:
  struct BLOCK
  {
    uint32_t size;
    uint32_t capacity;
    KJSONSOURCE* memory; // null on the heap
  };
  BLOCK* block = nullptr;

  static NODE* Items(BLOCK* at) { return (NODE*)(at + 1); }
  static const NODE* Items(const BLOCK* at) { return (const NODE*)(at + 1); }
  static void Free(BLOCK* at)
  {
    if (at && at->memory)
      at->memory->Release();
    else
      ::operator delete(at);
  }
  void Regrow(size_t count, KJSONSOURCE* memory)
  {
    if (count > UINT32_MAX)
      throw std::bad_alloc();
    size_t bytes = sizeof(BLOCK) + count * sizeof(NODE);
    BLOCK* grown = (BLOCK*)(memory ? memory->Take(bytes) : ::operator new(bytes));
    grown->size = (uint32_t)size();
    grown->capacity = (uint32_t)count;
    grown->memory = memory;
    for (size_t i = 0; i < size(); i++)
    {
      new (Items(grown) + i) NODE(std::move(Items(block)[i]));
      Items(block)[i].~NODE();
    }
    Free(block);
    block = grown;
  }
};

#endif
