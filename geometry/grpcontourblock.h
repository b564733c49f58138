#ifndef MOPRA_GEOMETRY_GRPCONTOURBLOCK_H
#define MOPRA_GEOMETRY_GRPCONTOURBLOCK_H

#include <cstdint>

#include "geometry/grpspline.h"

// The contours of one shape, their point records and the shape's list of
// contour pointers in one allocation, for shapes whose sizes are known
// ahead (a font makes two shapes per glyph). Contours are built in place
// as they are asked for; their points borrow slots of the block (a contour
// that outgrows them moves to an array of its own). Destroys its contours
// when released.
class GRPCONTOURBLOCK
{
public:
  GRPCONTOURBLOCK() = default;
  GRPCONTOURBLOCK(const GRPCONTOURBLOCK&) = delete;
  GRPCONTOURBLOCK& operator=(const GRPCONTOURBLOCK&) = delete;
  ~GRPCONTOURBLOCK() { Release(); }

  // Room for contours contours and records point records between them;
  // false when memory runs out or a block is held already.
  bool Take(uint32_t contours, uint32_t records);
  // Bytes that room takes (a multiple of 8).
  static size_t BytesFor(uint32_t contours, uint32_t records);
  // As Take, in memory of BytesFor bytes (aligned to 8) that the caller
  // owns and frees after the block is released; false when a block is held.
  bool Place(void* memory, uint32_t contours, uint32_t records);
  // A new empty contour with room for records points, or null when the
  // block has no room left for it.
  GRPSPLINE* NewContour(uint32_t records);
  // Slots for the shape's contour pointers (as many as contours taken).
  GRPSPLINE** GetList() const { return list; }
  uint32_t GetRoom() const { return contourRoom; }
  // True for a contour made here.
  bool Owns(const GRPSPLINE* contour) const { return contour >= contours && contour < contours + made; }
  // Destroys the contours made here and frees the block.
  void Release();

private:
  void* memory = nullptr;
  bool owned = false; // memory taken by the block
  GRPSPLINE* contours = nullptr;
  GRPANCHORPOINT* points = nullptr;
  GRPSPLINE** list = nullptr;
  uint32_t contourRoom = 0, made = 0;
  uint32_t pointRoom = 0, pointsUsed = 0;
};

#endif
