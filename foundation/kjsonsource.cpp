#include "foundation/kjsonsource.h"

void* KJSONSOURCE::Take(size_t bytes)
{
  // Retained once the block is had: a refused one leaves the count as it
  // was.
  void* block = memory.Allocate(bytes);
  RetainOwned();
  return block;
}
