/*
 * Remembers given objects by address alone and never reads through the pointers.
 */
#include "import/fbxhanded.h"

bool FBXHANDED::Mark(const void* p)
{
  return given.insert(p).second;
}

bool FBXHANDED::Has(const void* p) const
{
  return given.count(p) != 0;
}

void FBXHANDED::Clear()
{
  given.clear();
}
