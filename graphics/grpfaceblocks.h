#ifndef MOPRA_GRAPHICS_GRPFACEBLOCKS_H
#define MOPRA_GRAPHICS_GRPFACEBLOCKS_H

#include <cstddef>
#include <vector>

#include "foundation/grppoint.h"
#include "foundation/kvector.h"
#include "graphics/grpface.h"

// Faces and their points made in a few large blocks instead of one heap
// object each, for readers that make them by the million. Faces are built in
// place as they are asked for (the blocks are never cleared ahead); points
// given to them are borrowed. A block's pages are had from the system a
// stretch at a time just ahead of use, not one fault per page, and large
// blocks ask for large pages. Destroys its faces when released.
class GRPFACEBLOCKS
{
public:
  GRPFACEBLOCKS() = default;
  GRPFACEBLOCKS(const GRPFACEBLOCKS&) = delete;
  GRPFACEBLOCKS& operator=(const GRPFACEBLOCKS&) = delete;
  ~GRPFACEBLOCKS() { Release(); }

  // Room for this many more faces and points without another block.
  void Reserve(size_t faces, size_t points);
  // A new empty face, or null when memory runs out.
  GRPFACE* NewFace();
  // A copy of the point (its data word too; tail 0), or null.
  GRPPOINT* NewPoint(const GRPPOINT& value);
  GRPPOINT* NewPoint(float x, float y, float z, void* data = nullptr);
  // True for a face made here.
  bool Owns(const GRPFACE* face) const;
  // Number of faces made here.
  size_t GetFaceCount() const;
  // Appends the faces made here to the list, in the order they were made.
  void AppendFaces(KVECTOR<GRPFACE*>& list) const;
  // Takes over the other's blocks and faces; the other is left empty.
  void Take(GRPFACEBLOCKS& other);
  // Destroys the faces made here and frees the blocks.
  void Release();

private:
  struct BLOCK
  {
    unsigned char* bytes;
    size_t capacity; // elements
    size_t used;
    size_t ready; // elements whose pages are had
  };

  // Room for one element of the given size in the last block, with a new
  // block (of at least minimum elements, doubling) when it is full.
  static void* Next(std::vector<BLOCK>& blocks, size_t size, size_t minimum);
  static bool AddBlock(std::vector<BLOCK>& blocks, size_t size, size_t capacity);

  std::vector<BLOCK> faceBlocks;
  std::vector<BLOCK> pointBlocks;
};

#endif
