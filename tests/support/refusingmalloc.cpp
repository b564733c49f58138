// malloc, calloc and realloc as the program's own code calls them, for
// programs that test refused memory (tests/support/refusal.h). The program
// is linked with the linker's --wrap for the three: the calls of its own
// objects and static libraries come here, those of the shared libraries (the
// C++ library, stb_image, zlib, the sanitizer) go straight to the allocator
// and are never refused. Unarmed, every call goes on to the allocator that
// would have served it (the sanitizer's, when there is one); armed for
// REFUSAL::C_HEAP, the n-th call is refused.
#include <cstddef>

#include "tests/support/refusal.h"

extern "C"
{
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size)
{
  return REFUSAL::Refuses(REFUSAL::C_HEAP) ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
  return REFUSAL::Refuses(REFUSAL::C_HEAP) ? nullptr : __real_calloc(count, size);
}

// A refused realloc leaves the block as it was.
void* __wrap_realloc(void* block, std::size_t size)
{
  return REFUSAL::Refuses(REFUSAL::C_HEAP) ? nullptr : __real_realloc(block, size);
}
}
