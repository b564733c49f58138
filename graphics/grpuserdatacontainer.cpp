#include "graphics/grpuserdatacontainer.h"

#include <cstring> // memcpy
#include <memory>
#include <new> // std::bad_alloc
#include <string> // char_traits

// The key and its value over units of the block they share (each still
// moves to a buffer of its own when it outgrows them), so that a node's
// pairs take one allocation each, made and freed together.
class GRPUSERDATACONTAINER::PAIR : public GRPSTRING
{
public:
  // Refused memory throws std::bad_alloc.
  static PAIR* Make(const char16_t* key, const char16_t* value)
  {
    const size_t k = std::char_traits<char16_t>::length(key);
    const size_t v = std::char_traits<char16_t>::length(value);
    void* block = ::operator new(sizeof(PAIR) + (k + v + 2) * sizeof(char16_t));
    char16_t* units = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(PAIR));
    return new (block) PAIR(Units(units, key, k), Units(units + k + 1, value, v));
  }
  static void operator delete(void* block) { ::operator delete(block); }

  GRPSTRING value;

private:
  PAIR(const BORROWED& key, const BORROWED& value) : GRPSTRING(key), value(value) {}
  static BORROWED Units(char16_t* units, const char16_t* text, size_t n)
  {
    memcpy(units, text, n * sizeof(char16_t));
    units[n] = 0;
    return BORROWED{units, (uint32_t)n, (uint32_t)n + 1};
  }
};

GRPUSERDATACONTAINER::GRPUSERDATACONTAINER() = default;

GRPUSERDATACONTAINER::~GRPUSERDATACONTAINER()
{
  Clear();
}

int GRPUSERDATACONTAINER::FindKey(const char16_t* key) const
{
  if (!key)
    return -1;
  for (uint32_t i = 0; i < keys.size; i++)
    if (*keys.data[i] == key)
      return (int)i;
  return -1;
}

void GRPUSERDATACONTAINER::Add(const char16_t* key, const char16_t* value)
{
  if (!key)
    return;
  if (!value)
    value = u"";
  int index = FindKey(key);
  if (index >= 0)
  {
    values.data[index]->Set(value);
    return;
  }
  // Refused memory (std::bad_alloc) leaves both lists as they were: the
  // pair is kept whole or not at all, and the refusal reaches the caller.
  std::unique_ptr<PAIR> pair(PAIR::Make(key, value));
  GRPSTRING* listedValue = &pair->value;
  keys.AddWith<GRPSTRING*>(pair.get(), values, listedValue);
  pair.release();
}

GRPSTRING* GRPUSERDATACONTAINER::Get(const char16_t* key) const
{
  int index = FindKey(key);
  return index >= 0 ? values.data[index] : nullptr;
}

void GRPUSERDATACONTAINER::CopyFrom(const GRPUSERDATACONTAINER& other)
{
  if (&other == this)
    return;
  // Made aside: refused memory (std::bad_alloc) leaves this as it was.
  GRPUSERDATACONTAINER copy;
  for (uint32_t i = 0; i < other.keys.size; i++)
    copy.Add(other.keys.data[i]->Get(), other.values.data[i]->Get());
  keys.Swap(copy.keys);
  values.Swap(copy.values);
}

void GRPUSERDATACONTAINER::Clear()
{
  // Each value goes with its key's block.
  values.Resize(0);
  keys.DeleteContents();
}
