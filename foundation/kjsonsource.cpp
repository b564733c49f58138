#include "foundation/kjsonsource.h"

void* KJSONSOURCE::Take(size_t bytes)
{
  RetainOwned();
  return memory.Allocate(bytes);
}
