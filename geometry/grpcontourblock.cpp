/*
 * Carves one piece of memory into three regions and hands out contours from it in order. Take
 * allocates the memory and Place adopts the caller's; after either, each NewContour call
 * constructs the next contour and lends it the next run of records. Release undoes all of it,
 * after which the block can be filled again.
 */
#include "geometry/grpcontourblock.h"

#include <new> // std::nothrow, placement new

// Contours, then records, then pointers: each region keeps the alignment of 8.
size_t GRPCONTOURBLOCK::BytesFor(uint32_t contourCount, uint32_t records)
{
  static_assert(sizeof(GRPSPLINE) % alignof(GRPANCHORPOINT) == 0, "records follow the contours");
  static_assert(sizeof(GRPANCHORPOINT) % alignof(GRPSPLINE*) == 0, "pointers follow the records");
  return (size_t)contourCount * sizeof(GRPSPLINE) + (size_t)records * sizeof(GRPANCHORPOINT) +
         (size_t)contourCount * sizeof(GRPSPLINE*);
}

bool GRPCONTOURBLOCK::Take(uint32_t contourCount, uint32_t records)
{
  if (memory || !contourCount)
    return false;
  void* taken = ::operator new(BytesFor(contourCount, records), std::nothrow);
  if (!taken)
    return false;
  Place(taken, contourCount, records);
  owned = true;
  return true;
}

bool GRPCONTOURBLOCK::Place(void* at, uint32_t contourCount, uint32_t records)
{
  if (memory || !contourCount)
    return false;
  memory = at;
  owned = false;
  unsigned char* bytes = static_cast<unsigned char*>(at);
  contours = reinterpret_cast<GRPSPLINE*>(bytes);
  points = reinterpret_cast<GRPANCHORPOINT*>(bytes + (size_t)contourCount * sizeof(GRPSPLINE));
  list = reinterpret_cast<GRPSPLINE**>(reinterpret_cast<unsigned char*>(points + records));
  contourRoom = contourCount;
  pointRoom = records;
  made = 0;
  pointsUsed = 0;
  return true;
}

GRPSPLINE* GRPCONTOURBLOCK::NewContour(uint32_t records)
{
  // Comparing with the room left avoids a sum that could overflow: with 10 records and 8 used, a
  // request for 3 is refused and nothing changes.
  if (made == contourRoom || records > pointRoom - pointsUsed)
    return nullptr;
  GRPSPLINE* contour = new (contours + made) GRPSPLINE();
  made++;
  contour->BorrowPoints(points + pointsUsed, records);
  pointsUsed += records;
  return contour;
}

// Only the contours constructed so far are destroyed, and that has to come before their memory
// goes. Placed memory is left to its owner. The reset fields make a second call harmless.
void GRPCONTOURBLOCK::Release()
{
  for (uint32_t i = 0; i < made; i++)
    contours[i].~GRPSPLINE();
  if (owned)
    ::operator delete(memory);
  memory = nullptr;
  owned = false;
  contours = nullptr;
  points = nullptr;
  list = nullptr;
  contourRoom = made = pointRoom = pointsUsed = 0;
}
