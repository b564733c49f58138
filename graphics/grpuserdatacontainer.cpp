#include "graphics/grpuserdatacontainer.h"

#include <memory>
#include <new> // std::bad_alloc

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
  std::unique_ptr<GRPSTRING> k(new GRPSTRING(key));
  std::unique_ptr<GRPSTRING> v(new GRPSTRING(value));
  keys.Add(k.get());
  try
  {
    values.Add(v.get());
  }
  catch (const std::bad_alloc&)
  {
    keys.size--;
    throw;
  }
  k.release();
  v.release();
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
  Clear();
  for (uint32_t i = 0; i < other.keys.size; i++)
    Add(other.keys.data[i]->Get(), other.values.data[i]->Get());
}

void GRPUSERDATACONTAINER::Clear()
{
  keys.DeleteContents();
  values.DeleteContents();
}
