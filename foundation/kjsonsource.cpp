#include "foundation/kjsonsource.h"

#include <new>

namespace
{
const size_t LARGEST_CHUNK = 262144;
} // namespace

KJSONSOURCE::~KJSONSOURCE()
{
  while (chunks)
  {
    CHUNK* next = chunks->next;
    ::operator delete(chunks);
    chunks = next;
  }
}

void* KJSONSOURCE::Take(size_t bytes)
{
  bytes = (bytes + 7) & ~(size_t)7;
  if (bytes > left)
  {
    // A large block gets a chunk of its own, behind the one being filled.
    if (bytes > LARGEST_CHUNK / 4)
    {
      CHUNK* own = (CHUNK*)::operator new(sizeof(CHUNK) + bytes);
      own->size = sizeof(CHUNK) + bytes;
      own->next = chunks ? chunks->next : nullptr;
      (chunks ? chunks->next : chunks) = own;
      RetainOwned();
      return own + 1;
    }
    // Chunks double up to a size.
    size_t size = sizeof(CHUNK) + bytes > nextChunk ? sizeof(CHUNK) + bytes : nextChunk;
    CHUNK* made = (CHUNK*)::operator new(size);
    made->next = chunks;
    made->size = size;
    chunks = made;
    free = (char*)(made + 1);
    left = size - sizeof(CHUNK);
    nextChunk = nextChunk * 2 > LARGEST_CHUNK ? LARGEST_CHUNK : nextChunk * 2;
  }
  void* block = free;
  free += bytes;
  left -= bytes;
  RetainOwned();
  return block;
}
