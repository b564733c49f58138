#ifndef MOPRA_FOUNDATION_KARENA_H
#define MOPRA_FOUNDATION_KARENA_H

#include <cstddef>
#include <cstdint>
#include <new>

// Memory handed out by bumping a pointer through large blocks and freed all
// at once when the arena goes: for the many small pieces of one document.
// Nothing allocated here is freed on its own. Full-size blocks of a freed
// arena are kept (up to KEPT_BYTES for the whole program) for the next
// arena, so reading one large document after another reuses memory the
// program already has instead of asking the system for fresh pages.
class KARENA
{
public:
  static const size_t FIRST_BLOCK = 64 * 1024;
  static const size_t LARGEST_BLOCK = 1024 * 1024;

  // Blocks start at firstBlock bytes and double up to largestBlock; only
  // blocks of the default largest size are kept for other arenas.
  explicit KARENA(size_t firstBlock = FIRST_BLOCK, size_t largestBlock = LARGEST_BLOCK)
      : blockSize(firstBlock), largestBlock(largestBlock)
  {
  }
  KARENA(const KARENA&) = delete;
  KARENA& operator=(const KARENA&) = delete;
  ~KARENA();

  // bytes rounded up to a multiple of 8, aligned to 8.
  void* Allocate(size_t bytes)
  {
    bytes = (bytes + 7 + !bytes) & ~(size_t)7;
    if ((size_t)(end - next) < bytes)
      return AllocateBlock(bytes);
    void* out = next;
    next += bytes;
    return out;
  }
  // As Allocate, but null when the system refuses a new block.
  void* TryAllocate(size_t bytes)
  {
    bytes = (bytes + 7 + !bytes) & ~(size_t)7;
    if ((size_t)(end - next) < bytes)
      return AllocateBlock(bytes, false);
    void* out = next;
    next += bytes;
    return out;
  }
  char16_t* AllocateUnits(uint32_t n) { return (char16_t*)Allocate(n * sizeof(char16_t)); }
  // Bytes taken from the system so far.
  size_t GetReserved() const { return reserved; }

  // Objects that are deleted one by one by their owners but may come from
  // an arena: each allocation remembers where it came from (null for the
  // heap), and the delete frees it only when it came from the heap.
  static void* NewObject(size_t bytes, KARENA* arena)
  {
    char* memory = (char*)(arena ? arena->Allocate(HEADER + bytes) : ::operator new(HEADER + bytes));
    *(KARENA**)memory = arena;
    return memory + HEADER;
  }
  // As NewObject, but null when memory is refused.
  static void* NewObject(size_t bytes, KARENA* arena, const std::nothrow_t&) noexcept
  {
    char* memory = (char*)(arena ? arena->TryAllocate(HEADER + bytes) : ::operator new(HEADER + bytes, std::nothrow));
    if (!memory)
      return nullptr;
    *(KARENA**)memory = arena;
    return memory + HEADER;
  }
  static void DeleteObject(void* object);

private:
  // The prefix of an object allocation: the arena it came from.
  static const size_t HEADER = 8;

  struct BLOCK
  {
    BLOCK* next;
    size_t size; // with this header
  };
  // Room for the whole tree of a description of 100,000 records (about
  // 2.3 KiB each), so that reading it again takes no fresh pages.
  static const size_t KEPT_BYTES = 256 * 1024 * 1024;

  char* next = nullptr;
  char* end = nullptr;
  BLOCK* blocks = nullptr;
  size_t blockSize;
  size_t largestBlock;
  size_t reserved = 0;

  static BLOCK* kept;
  static size_t keptBytes;

  // Without orThrow, null when the system refuses the block.
  void* AllocateBlock(size_t bytes, bool orThrow = true);
  static BLOCK* TakeKeptBlock();
  static bool KeepBlock(BLOCK* block);
};

#endif
