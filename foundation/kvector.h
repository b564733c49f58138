#ifndef MOPRA_FOUNDATION_KVECTOR_H
#define MOPRA_FOUNDATION_KVECTOR_H

#include <algorithm> // DeleteContents, DeleteEach: copy, sort, unique, lower_bound, binary_search
#include <cstddef>
#include <cstdint>
#include <functional> // std::less
#include <new>        // DeleteContents: std::nothrow; AddWith: std::bad_alloc
#include <type_traits>
#include <utility> // swap
#include <vector> // AppendAll

// Growable array. Fields are public: owners iterate data[0..size) directly.
// The first two growths add step slots (10, then 20); each later one doubles
// the array, so that adding n elements one by one copies fewer than 2n. A
// vector of pointers never owns its pointees unless its owner calls
// DeleteContents.
// Its slots may be borrowed (Borrow): then they are used in place and never
// freed, and a growth moves the elements to slots of its own.
template <typename T>
class KVECTOR
{
public:
  uint32_t size = 0;

private:
  bool borrowed = false; // data are not ours to free (in the padding after size)

public:
  T* data = nullptr;
  uint32_t capacity = 0;
  uint32_t step = 10;

  KVECTOR() = default;
  KVECTOR(const KVECTOR& other) { CopyFrom(other); }
  KVECTOR& operator=(const KVECTOR& other)
  {
    if (this != &other)
    {
      Free();
      CopyFrom(other);
    }
    return *this;
  }
  virtual ~KVECTOR() { Free(); }

  virtual bool Add(const T& item)
  {
    if (size >= capacity)
    {
      // The item may be one of our own elements: copy it before the old
      // array goes.
      T copy(item);
      Resize(capacity + (capacity > step ? capacity : step));
      data[size++] = copy;
      return true;
    }
    data[size++] = item;
    return true;
  }

  // Adds item here and other's item to other: both or neither, a refused
  // request (std::bad_alloc, which passes through) included.
  template <typename U>
  bool AddWith(const T& item, KVECTOR<U>& other, const U& otherItem)
  {
    if (!Add(item))
      return false;
    bool added = false;
    try
    {
      added = other.Add(otherItem);
    }
    catch (const std::bad_alloc&)
    {
      DeleteIndex(size - 1);
      throw;
    }
    if (!added)
      DeleteIndex(size - 1);
    return added;
  }

  bool Resize(uint32_t n)
  {
    MoveTo(n ? new T[n]() : nullptr, n);
    return true;
  }

  // Room for at least n elements, the elements kept. For an owner that adds
  // to the room at once: slots past size are not value-initialised (plain
  // types stay unfilled, class types get their default constructor).
  bool Reserve(uint32_t n)
  {
    if (n > capacity)
      MoveTo(new T[n], n);
    return true;
  }

  // Every value of from converted and added, room for all made first.
  template <class S, class CONVERT>
  void AppendAll(const std::vector<S>& from, CONVERT convert)
  {
    Reserve(size + (uint32_t)from.size());
    for (const S& value : from)
      Add(convert(value));
  }

  // Removes the first element equal to item; later elements move down.
  bool Delete(const T& item)
  {
    for (uint32_t i = 0; i < size; i++)
    {
      if (data[i] == item)
      {
        DeleteIndex(i);
        return true;
      }
    }
    return false;
  }

  // Removes every element that doomed also holds (compared as pointers to
  // their common base), in one pass; the others keep their order. Without
  // memory for a sorted copy of doomed, each of its elements is looked for
  // in turn.
  template <typename U>
  void DeleteEach(const KVECTOR<U>& doomed)
  {
    static_assert(std::is_pointer<T>::value && std::is_pointer<U>::value, "lists of pointers");
    using C = std::common_type_t<T, U>;
    if (!size || !doomed.size)
      return;
    C* sorted = new (std::nothrow) C[doomed.size];
    if (!sorted)
    {
      for (uint32_t j = 0; j < doomed.size; j++)
        DeleteIf([&](T item) { return static_cast<C>(item) == static_cast<C>(doomed.data[j]); });
      return;
    }
    for (uint32_t j = 0; j < doomed.size; j++)
      sorted[j] = doomed.data[j];
    std::sort(sorted, sorted + doomed.size, std::less<C>());
    DeleteIf([&](T item)
             { return std::binary_search(sorted, sorted + doomed.size, static_cast<C>(item), std::less<C>()); });
    delete[] sorted;
  }

  // Removes every element the test accepts, in one pass; the others keep
  // their order.
  template <class TEST>
  void DeleteIf(TEST test)
  {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < size; i++)
      if (!test(data[i]))
        data[kept++] = data[i];
    for (uint32_t i = kept; i < size; i++)
      data[i] = T();
    size = kept;
  }

  // Removes the element at index; later elements move down.
  bool DeleteIndex(uint32_t index)
  {
    if (index >= size)
      return false;
    for (uint32_t j = index + 1; j < size; j++)
      data[j - 1] = data[j];
    size--;
    data[size] = T();
    return true;
  }

  // Deletes every pointee once (a pointer listed twice is deleted once), in
  // slot order, each slot nulled first.
  void DeleteContents()
  {
    if constexpr (std::is_pointer<T>::value)
      if (HoldsAPointee())
        DeleteEachPointeeOnce();
    size = 0;
    capacity = 0;
  }

  // Index of the first element equal to item, or -1.
  int Find(const T& item) const
  {
    uint32_t i = 0;
    if constexpr (std::is_pointer<T>::value || std::is_arithmetic<T>::value)
    {
      // Blocks of 8 without an early exit, which the compiler turns into
      // vector compares; the block with the item is then looked at singly.
      for (; i + 8 <= size; i += 8)
      {
        bool hit = false;
        for (uint32_t j = 0; j < 8; j++)
          hit |= data[i + j] == item;
        if (hit)
          break;
      }
    }
    for (; i < size; i++)
      if (data[i] == item)
        return (int)i;
    return -1;
  }

  // Index of an element that same accepts within reach of near (nearest
  // first, below before above), or -1: for owners that look for items in
  // about the order they were added, or the reverse.
  template <class SAME>
  int FindNear(uint32_t near, uint32_t reach, SAME same) const
  {
    for (uint32_t step = 1; step <= reach; step++)
    {
      if (near >= step && near - step < size && same(data[near - step]))
        return (int)(near - step);
      if (near + step - 1 < size && same(data[near + step - 1]))
        return (int)(near + step - 1);
    }
    return -1;
  }

  // Empties the vector onto n value-initialised slots it does not own (a
  // document's arena), which must outlive it: its capacity becomes n.
  void Borrow(T* slots, uint32_t n)
  {
    for (uint32_t i = 0; i < n; i++)
      slots[i] = T();
    BorrowUnfilled(slots, n);
  }

  // As Borrow, for an owner that writes each slot as it adds to it: the
  // slots are not initialised first.
  void BorrowUnfilled(T* slots, uint32_t n)
  {
    Free();
    data = slots;
    capacity = n;
    borrowed = true;
  }

  // Exchanges the elements and their slots with the other vector; each
  // keeps its own step.
  void Swap(KVECTOR& other)
  {
    std::swap(size, other.size);
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(borrowed, other.borrowed);
  }

  uint32_t GetSize() const { return size; }
  T& Get(uint32_t index) { return data[index]; }
  const T& Get(uint32_t index) const { return data[index]; }
  T& operator[](uint32_t index) { return data[index]; }
  const T& operator[](uint32_t index) const { return data[index]; }

private:
  bool HoldsAPointee() const
  {
    for (uint32_t i = 0; i < size; i++)
      if (data[i])
        return true;
    return false;
  }
  // A teardown cannot count on memory: with the sorted copy refused, each
  // pointee's later slots are searched instead. A short list (a node's
  // user data) is searched anyway: cheaper than the copy, and it asks the
  // heap for nothing.
  static const uint32_t SHORT_LIST = 16;
  void DeleteEachPointeeOnce()
  {
    if (size <= SHORT_LIST)
    {
      DeleteEachPointeeSearching();
      return;
    }
    // The distinct pointees, sorted, with a flag for those deleted.
    T* distinct = new (std::nothrow) T[size];
    bool* deleted = distinct ? new (std::nothrow) bool[size]() : nullptr;
    if (!deleted)
    {
      delete[] distinct;
      DeleteEachPointeeSearching();
      return;
    }
    std::copy(data, data + size, distinct);
    std::sort(distinct, distinct + size, std::less<T>());
    T* end = std::unique(distinct, distinct + size);
    for (uint32_t i = 0; i < size; i++)
    {
      T p = data[i];
      data[i] = nullptr;
      T* at = std::lower_bound(distinct, end, p, std::less<T>());
      if (!p || at == end || *at != p || deleted[at - distinct])
        continue;
      deleted[at - distinct] = true;
      delete p;
    }
    delete[] deleted;
    delete[] distinct;
  }
  // The same without memory: each pointee's later slots are nulled with its
  // own before it is deleted.
  void DeleteEachPointeeSearching()
  {
    for (uint32_t i = 0; i < size; i++)
    {
      T p = data[i];
      if (!p)
        continue;
      for (uint32_t j = i; j < size; j++)
        if (data[j] == p)
          data[j] = nullptr;
      delete p;
    }
  }
  // Takes the n slots given, with as many elements as fit moved in.
  void MoveTo(T* grown, uint32_t n)
  {
    uint32_t keep = size < n ? size : n;
    for (uint32_t i = 0; i < keep; i++)
      grown[i] = data[i];
    ReleaseData();
    data = grown;
    capacity = n;
    size = keep;
  }
  void ReleaseData()
  {
    if (!borrowed)
      delete[] data;
    borrowed = false;
  }
  void Free()
  {
    ReleaseData();
    data = nullptr;
    size = 0;
    capacity = 0;
  }
  void CopyFrom(const KVECTOR& other)
  {
    step = other.step;
    if (other.size)
    {
      Resize(other.size);
      for (uint32_t i = 0; i < other.size; i++)
        data[i] = other.data[i];
      size = other.size;
    }
  }
};

#endif
