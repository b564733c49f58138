#ifndef MOPRA_FOUNDATION_KJSONCHILDREN_H
#define MOPRA_FOUNDATION_KJSONCHILDREN_H

#include <cstddef>
#include <cstdint>
#include <cstring> // memmove
#include <iterator>
#include <new>
#include <string_view>
#include <utility>

#include "foundation/kjsontext.h"

// Members by name, one entry per name, in byte order of the names, one
// pointer wide while empty. An entry never moves: a reference to a member
// stays good while other members are added, as in a std::map. The entries a
// reader makes lie in one block with the index that orders them; the ones
// added later are made one by one. A reader makes the block in its
// document's memory.
template <typename NODE>
class KJSONCHILDREN
{
public:
  struct ENTRY
  {
    KJSONTEXT first;
    NODE second;
  };
  typedef ENTRY value_type;
  typedef size_t size_type;

  template <typename E>
  class ITERATOR
  {
  public:
    typedef std::random_access_iterator_tag iterator_category;
    typedef E value_type;
    typedef ptrdiff_t difference_type;
    typedef E* pointer;
    typedef E& reference;

    ITERATOR(ENTRY* const* at = nullptr) : at(at) {}
    // A const iterator from a plain one.
    template <typename F>
    ITERATOR(const ITERATOR<F>& other) : at(other.Raw())
    {
    }
    ENTRY* const* Raw() const { return at; }
    E& operator*() const { return **at; }
    E* operator->() const { return *at; }
    ITERATOR& operator++()
    {
      ++at;
      return *this;
    }
    ITERATOR operator++(int) { return ITERATOR(at++); }
    ITERATOR& operator--()
    {
      --at;
      return *this;
    }
    ITERATOR& operator+=(ptrdiff_t n)
    {
      at += n;
      return *this;
    }
    ITERATOR operator+(ptrdiff_t n) const { return ITERATOR(at + n); }
    ptrdiff_t operator-(const ITERATOR& other) const { return at - other.at; }
    bool operator==(const ITERATOR& other) const { return at == other.at; }
    bool operator!=(const ITERATOR& other) const { return at != other.at; }

  private:
    ENTRY* const* at;
  };
  typedef ITERATOR<ENTRY> iterator;
  typedef ITERATOR<const ENTRY> const_iterator;

  KJSONCHILDREN() = default;
  KJSONCHILDREN(const KJSONCHILDREN& other)
  {
    if (other.empty())
      return;
    Make(other.size(), other.size(), nullptr);
    for (const ENTRY& entry : other)
      Append(new (PackedEntry(store->size)) ENTRY(entry));
  }
  KJSONCHILDREN(KJSONCHILDREN&& other) noexcept : store(other.store) { other.store = nullptr; }
  KJSONCHILDREN& operator=(const KJSONCHILDREN& other)
  {
    if (this != &other)
    {
      KJSONCHILDREN copy(other);
      std::swap(store, copy.store);
    }
    return *this;
  }
  KJSONCHILDREN& operator=(KJSONCHILDREN&& other) noexcept
  {
    if (this != &other)
    {
      KJSONCHILDREN taken(std::move(other));
      std::swap(store, taken.store);
    }
    return *this;
  }
  ~KJSONCHILDREN() { clear(); }

  size_t size() const { return store ? store->size : 0; }
  bool empty() const { return size() == 0; }
  iterator begin() { return iterator(Index()); }
  iterator end() { return iterator(Index() + size()); }
  const_iterator begin() const { return const_iterator(Index()); }
  const_iterator end() const { return const_iterator(Index() + size()); }

  iterator lower_bound(std::string_view name) { return iterator(Index() + LowerBound(name)); }
  const_iterator lower_bound(std::string_view name) const { return const_iterator(Index() + LowerBound(name)); }
  iterator find(std::string_view name)
  {
    size_t at = LowerBound(name);
    return iterator(Index() + (at < size() && Index()[at]->first == name ? at : size()));
  }
  const_iterator find(std::string_view name) const { return const_cast<KJSONCHILDREN*>(this)->find(name); }
  size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }

  // The member of that name, made empty when missing.
  NODE& operator[](std::string_view name)
  {
    size_t at = LowerBound(name);
    if (at < size() && Index()[at]->first == name)
      return Index()[at]->second;
    return Insert(at, name);
  }

  void clear()
  {
    KJSONSOURCE::BATCH batch;
    Dispose(batch);
  }
  // Empties the members; the sources their parts held are released through
  // the batch. Each node is taken apart by its own Dispose.
  void Dispose(KJSONSOURCE::BATCH& batch)
  {
    if (!store)
      return;
    // The block's own entries in their order, then those added one by one.
    for (size_t i = 0; i < store->packed; i++)
    {
      PackedEntry(i)->first.Dispose(batch);
      PackedEntry(i)->second.Dispose(batch);
    }
    for (size_t i = 0; store->size > store->packed && i < store->size; i++)
    {
      ENTRY* entry = store->index[i];
      if (IsPacked(entry))
        continue;
      entry->first.Dispose(batch);
      entry->second.Dispose(batch);
      delete entry;
    }
    if (store->index != InlineIndex())
      delete[] store->index;
    if (store->memory)
      batch.Add(store->memory);
    else
      ::operator delete(store);
    store = nullptr;
  }

  // Takes the entries, already in name order with one entry per name, into
  // a block in the document's memory.
  void Adopt(ENTRY* const* sorted, size_t count, KJSONSOURCE* memory)
  {
    clear();
    if (!count)
      return;
    Make(count, count, memory);
    for (size_t i = 0; i < count; i++)
      Append(new (PackedEntry(i)) ENTRY(std::move(*sorted[i])));
  }

private:
  // The entries made with the block and the index that follows them.
  struct STORE
  {
    ENTRY** index;
    uint32_t size;
    uint32_t capacity; // index slots
    uint32_t packed;   // entries in the block
    uint32_t spare;
    KJSONSOURCE* memory; // null on the heap
  };
  STORE* store = nullptr;

  ENTRY* PackedEntry(size_t at) const { return (ENTRY*)(store + 1) + at; }
  ENTRY** InlineIndex() const { return (ENTRY**)PackedEntry(store->packed); }
  ENTRY* const* Index() const { return store ? store->index : nullptr; }
  bool IsPacked(const ENTRY* entry) const { return entry >= PackedEntry(0) && entry < PackedEntry(store->packed); }

  void Make(size_t packed, size_t slots, KJSONSOURCE* memory)
  {
    if (packed > UINT32_MAX || slots > UINT32_MAX)
      throw std::bad_alloc();
    size_t bytes = sizeof(STORE) + packed * sizeof(ENTRY) + slots * sizeof(ENTRY*);
    store = (STORE*)(memory ? memory->Take(bytes) : ::operator new(bytes));
    store->memory = memory;
    store->size = 0;
    store->capacity = (uint32_t)slots;
    store->packed = (uint32_t)packed;
    store->index = InlineIndex();
  }
  void Append(ENTRY* entry) { store->index[store->size++] = entry; }

  size_t LowerBound(std::string_view name) const
  {
    size_t low = 0, high = size();
    while (low < high)
    {
      size_t middle = (low + high) / 2;
      if (Index()[middle]->first.View() < name)
        low = middle + 1;
      else
        high = middle;
    }
    return low;
  }

  NODE& Insert(size_t at, std::string_view name)
  {
    if (!store)
      Make(0, 4, nullptr);
    if (store->size == store->capacity)
    {
      ENTRY** grown = new ENTRY*[(size_t)store->capacity * 2];
      memcpy(grown, store->index, store->size * sizeof(ENTRY*));
      if (store->index != InlineIndex())
        delete[] store->index;
      store->index = grown;
      store->capacity *= 2;
    }
    ENTRY* entry = new ENTRY{KJSONTEXT(name), NODE()};
    memmove(store->index + at + 1, store->index + at, (store->size - at) * sizeof(ENTRY*));
    store->index[at] = entry;
    store->size++;
    return entry->second;
  }
};

#endif
