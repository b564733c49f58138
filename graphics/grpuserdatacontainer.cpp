#include "graphics/grpuserdatacontainer.h"

#include <new> // std::nothrow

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
  GRPSTRING* k = new (std::nothrow) GRPSTRING(key);
  GRPSTRING* v = new (std::nothrow) GRPSTRING(value);
  if (!k || !v || !keys.Add(k))
  {
    delete k;
    delete v;
    return;
  }
  if (!values.Add(v))
  {
    keys.DeleteIndex(keys.size - 1);
    delete k;
    delete v;
  }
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
