#include "foundation/karena.h"

#include <mutex>

namespace
{
size_t RoundUp(size_t bytes)
{
  return (bytes + 7) & ~(size_t)7;
}

// Full-size blocks of freed arenas, shared by every thread.
std::mutex keptLock;
} // namespace

KARENA::BLOCK* KARENA::kept = nullptr;
size_t KARENA::keptBytes = 0;

KARENA::~KARENA()
{
  while (blocks)
  {
    BLOCK* block = blocks;
    blocks = block->next;
    if (!KeepBlock(block))
      ::operator delete(block);
  }
}

// A new block, doubling up to the largest size (at once as far as the
// request needs); an allocation above that gets a block of its own and the
// current block stays in use.
void* KARENA::AllocateBlock(size_t bytes, bool orThrow)
{
  const size_t header = RoundUp(sizeof(BLOCK));
  while (bytes > blockSize - header && blockSize < largestBlock)
    blockSize *= 2;
  size_t size = blockSize;
  bool own = bytes > size - header;
  if (own)
    size = header + bytes;
  BLOCK* block = size == LARGEST_BLOCK ? TakeKeptBlock() : nullptr;
  if (!block)
    block = (BLOCK*)(orThrow ? ::operator new(size) : ::operator new(size, std::nothrow));
  if (!block)
    return nullptr;
  if (!own && blockSize < largestBlock)
    blockSize *= 2;
  block->next = blocks;
  block->size = size;
  blocks = block;
  reserved += size;
  char* start = (char*)block + header;
  if (own)
    return start;
  next = start + bytes;
  end = (char*)block + size;
  return start;
}

KARENA::BLOCK* KARENA::TakeKeptBlock()
{
  std::lock_guard<std::mutex> hold(keptLock);
  BLOCK* block = kept;
  if (block)
  {
    kept = block->next;
    keptBytes -= block->size;
  }
  return block;
}

bool KARENA::KeepBlock(BLOCK* block)
{
  if (block->size != LARGEST_BLOCK)
    return false;
  std::lock_guard<std::mutex> hold(keptLock);
  if (keptBytes + block->size > KEPT_BYTES)
    return false;
  block->next = kept;
  kept = block;
  keptBytes += block->size;
  return true;
}

void KARENA::DeleteObject(void* object)
{
  if (!object)
    return;
  char* memory = (char*)object - HEADER;
  if (!*(KARENA**)memory)
    ::operator delete(memory);
}
