/*
 * Hands out faces and points from raw memory blocks, building each object in place. NewFace and
 * NewPoint get their room from Next, which uses the last block and adds a bigger one when it is
 * full. Blocks are never moved or resized, so the addresses handed out hold until Release, even
 * after Take has passed the blocks to another object.
 */
#include "graphics/grpfaceblocks.h"

#include <cstdint> // SIZE_MAX
#include <new>     // std::nothrow, placement new

#include "platform/os/osmemory.h"

namespace
{
// The first block when nothing was reserved.
const size_t FIRST_BLOCK = 64;
// Blocks from this size on ask for large pages.
const size_t LARGE = (size_t)4 << 20;
} // namespace

bool GRPFACEBLOCKS::AddBlock(std::vector<BLOCK>& blocks, size_t size, size_t capacity)
{
  // Dividing instead of multiplying keeps the check itself from overflowing; size is a sizeof and
  // so not zero.
  if (capacity > SIZE_MAX / size)
    return false;
  // Not cleared: each element is built in place when it is handed out.
  // The list's room first: refused (std::bad_alloc), no block is held.
  if (blocks.size() == blocks.capacity())
    blocks.reserve(blocks.size() + 1);
  void* bytes = ::operator new(capacity * size, std::nothrow);
  if (!bytes)
    return false;
  if (capacity * size >= LARGE)
    OSMEMORY::PreferLargePages(bytes, capacity * size);
  // Cannot throw, as the room was reserved above; otherwise the new bytes would be lost.
  blocks.push_back(BLOCK{(unsigned char*)bytes, capacity, 0, 0});
  return true;
}

void* GRPFACEBLOCKS::Next(std::vector<BLOCK>& blocks, size_t size, size_t minimum)
{
  if (blocks.empty() || blocks.back().used >= blocks.back().capacity)
  {
    // Without a reservation the capacities run 64, 128, 256 and so on; minimum only raises a
    // smaller result.
    size_t grown = blocks.empty() ? FIRST_BLOCK : 2 * blocks.back().capacity;
    if (!AddBlock(blocks, size, grown > minimum ? grown : minimum))
      return nullptr;
  }
  BLOCK& block = blocks.back();
  // When the used count catches up with the prepared stretch, the next stretch is prepared and its
  // end remembered.
  if (block.used == block.ready)
    block.ready = OSMEMORY::PrefaultAhead(block.bytes, size, block.ready, block.capacity);
  // The element counts as used from here on, and Release destroys each used face, so the caller
  // must build the object at once.
  return block.bytes + size * block.used++;
}

void GRPFACEBLOCKS::Reserve(size_t faces, size_t points)
{
  // Only the last block is looked at. With 60 of 64 used and 10 asked for, 4 are too few: a block
  // of 10 is added and those 4 stay unused. Refused memory is not reported; NewFace then tries
  // again for itself.
  if (faces && (faceBlocks.empty() || faceBlocks.back().capacity - faceBlocks.back().used < faces))
    AddBlock(faceBlocks, sizeof(GRPFACE), faces);
  if (points && (pointBlocks.empty() || pointBlocks.back().capacity - pointBlocks.back().used < points))
    AddBlock(pointBlocks, sizeof(GRPPOINT), points);
}

GRPFACE* GRPFACEBLOCKS::NewFace()
{
  void* at = Next(faceBlocks, sizeof(GRPFACE), FIRST_BLOCK);
  return at ? new (at) GRPFACE() : nullptr;
}

GRPPOINT* GRPFACEBLOCKS::NewPoint(const GRPPOINT& value)
{
  void* at = Next(pointBlocks, sizeof(GRPPOINT), FIRST_BLOCK);
  return at ? new (at) GRPPOINT(value) : nullptr;
}

GRPPOINT* GRPFACEBLOCKS::NewPoint(float x, float y, float z, void* data)
{
  void* at = Next(pointBlocks, sizeof(GRPPOINT), FIRST_BLOCK);
  return at ? new (at) GRPPOINT(x, y, z, data) : nullptr;
}

bool GRPFACEBLOCKS::Owns(const GRPFACE* face) const
{
  const unsigned char* at = (const unsigned char*)face;
  // Compares against the used part of each block, so null or a face made elsewhere gives false.
  for (const BLOCK& block : faceBlocks)
    if (at >= block.bytes && at < block.bytes + block.used * sizeof(GRPFACE))
      return true;
  return false;
}

size_t GRPFACEBLOCKS::GetFaceCount() const
{
  size_t count = 0;
  for (const BLOCK& block : faceBlocks)
    count += block.used;
  return count;
}

void GRPFACEBLOCKS::AppendFaces(KVECTOR<GRPFACE*>& list) const
{
  for (const BLOCK& block : faceBlocks)
    for (size_t i = 0; i < block.used; i++)
      list.Add((GRPFACE*)block.bytes + i);
}

void GRPFACEBLOCKS::Take(GRPFACEBLOCKS& other)
{
  if (&other == this)
    return;
  // Room first: refused, both keep what they had.
  faceBlocks.reserve(faceBlocks.size() + other.faceBlocks.size());
  pointBlocks.reserve(pointBlocks.size() + other.pointBlocks.size());
  // With the room reserved these inserts cannot throw. Only the block records are copied, and
  // faces and the points they borrow move over together.
  faceBlocks.insert(faceBlocks.end(), other.faceBlocks.begin(), other.faceBlocks.end());
  pointBlocks.insert(pointBlocks.end(), other.pointBlocks.begin(), other.pointBlocks.end());
  // Emptied so that the other object's Release does not free the same blocks again.
  other.faceBlocks.clear();
  other.pointBlocks.clear();
}

void GRPFACEBLOCKS::Release()
{
  for (BLOCK& block : faceBlocks)
  {
    GRPFACE* faces = (GRPFACE*)block.bytes;
    // The destructors matter because a face here may still own points given to it through
    // SetPoint; borrowed ones are left to their blocks.
    for (size_t i = 0; i < block.used; i++)
      faces[i].~GRPFACE();
    ::operator delete(block.bytes);
  }
  // Points need no destruction.
  for (BLOCK& block : pointBlocks)
    ::operator delete(block.bytes);
  // Makes a second Release, such as the destructor's, do nothing.
  faceBlocks.clear();
  pointBlocks.clear();
}
