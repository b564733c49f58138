#include "geometry/grpcontourblock.h"

#include <new> // std::nothrow, placement new

bool GRPCONTOURBLOCK::Take(uint32_t contourCount, uint32_t records)
{
  if (memory || !contourCount)
    return false;
  // Contours, then records, then pointers: each region keeps the alignment of 8.
  static_assert(sizeof(GRPSPLINE) % alignof(GRPANCHORPOINT) == 0, "records follow the contours");
  static_assert(sizeof(GRPANCHORPOINT) % alignof(GRPSPLINE*) == 0, "pointers follow the records");
  const size_t bytes = (size_t)contourCount * sizeof(GRPSPLINE) + (size_t)records * sizeof(GRPANCHORPOINT) +
                       (size_t)contourCount * sizeof(GRPSPLINE*);
  memory = ::operator new(bytes, std::nothrow);
  if (!memory)
    return false;
  unsigned char* at = static_cast<unsigned char*>(memory);
  contours = reinterpret_cast<GRPSPLINE*>(at);
  points = reinterpret_cast<GRPANCHORPOINT*>(at + (size_t)contourCount * sizeof(GRPSPLINE));
  list = reinterpret_cast<GRPSPLINE**>(reinterpret_cast<unsigned char*>(points + records));
  contourRoom = contourCount;
  pointRoom = records;
  made = 0;
  pointsUsed = 0;
  return true;
}

GRPSPLINE* GRPCONTOURBLOCK::NewContour(uint32_t records)
{
  if (made == contourRoom || records > pointRoom - pointsUsed)
    return nullptr;
  GRPSPLINE* contour = new (contours + made) GRPSPLINE();
  made++;
  contour->BorrowPoints(points + pointsUsed, records);
  pointsUsed += records;
  return contour;
}

void GRPCONTOURBLOCK::Release()
{
  for (uint32_t i = 0; i < made; i++)
    contours[i].~GRPSPLINE();
  ::operator delete(memory);
  memory = nullptr;
  contours = nullptr;
  points = nullptr;
  list = nullptr;
  contourRoom = made = pointRoom = pointsUsed = 0;
}
