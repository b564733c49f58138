/*
 * Keeps a triangle's points in fifteen slots and tracks which of them the face must delete. Bit i
 * of the borrowed mask belongs to slot i, and a clear bit means owned: the normal of corner 1 is
 * slot 2 x 3 + 1 = 7, bit 0x80. Replace is the one place where a filled slot changes hands, while
 * SetCorners writes straight into slots that must already be empty.
 */
#include "graphics/grpface.h"

#include <cstdint>
#include <new> // std::nothrow

GRPFACE::GRPFACE() = default;

GRPFACE::GRPFACE(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2)
{
  SetCorners(p0, p1, p2);
}

void GRPFACE::BorrowCorners(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2)
{
  // Empties the position slots first, deleting owned points, because SetCorners overwrites without
  // looking. The new points must therefore not be ones this face owns.
  for (int k = 0; k < CORNERS; k++)
    Replace(GRPFACE_KIND_POSITION, k, nullptr, false);
  SetCorners(p0, p1, p2);
  // (1 << 3) - 1 = 7 marks slots 0 to 2, the positions.
  borrowed = (uint16_t)(borrowed | ((1u << CORNERS) - 1));
}

void GRPFACE::SetCorners(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2)
{
  GRPPOINT* corners[CORNERS] = {p0, p1, p2};
  for (int k = 0; k < CORNERS; k++)
  {
    points[GRPFACE_KIND_POSITION * CORNERS + k] = corners[k];
    cornerIndices[k] = VertexNumberOf(corners[k]);
  }
  cornerCount = CORNERS;
}

GRPFACE::GRPFACE(const GRPFACE& other) : normal(other.normal)
{
  normal.w = other.normal.w;
  // A refused point takes the ones copied before it along.
  try
  {
    // Copies are owned even where the source only borrowed, since the new face's mask starts at 0.
    for (int i = 0; i < GRPFACE_KINDS * CORNERS; i++)
      if (other.points[i])
        points[i] = new GRPPOINT(*other.points[i]);
  }
  catch (...)
  {
    // A constructor that throws gets no destructor call, so the points made so far are deleted
    // here.
    for (GRPPOINT*& point : points)
    {
      delete point;
      point = nullptr;
    }
    throw;
  }
  for (int k = 0; k < CORNERS; k++)
    cornerIndices[k] = other.cornerIndices[k];
  cornerCount = CORNERS;
}

GRPFACE::~GRPFACE()
{
  for (int i = 0; i < GRPFACE_KINDS * CORNERS; i++)
  {
    if (!(borrowed & (1u << i)))
      delete points[i];
    points[i] = nullptr;
  }
}

int32_t GRPFACE::VertexNumberOf(const GRPPOINT* point)
{
  // The data word carries an integer stored as a pointer, cut to 32 bits; a null point counts as
  // vertex 0.
  return point ? (int32_t)(intptr_t)point->data : 0;
}

bool GRPFACE::AddVertex(GRPPOINT* point)
{
  if (cornerCount >= CORNERS)
  {
    delete point;
    return false;
  }
  // The corner index is not read from the point here; it keeps its default or what SetCornerIndex
  // stored.
  SetPoint(GRPFACE_KIND_POSITION, cornerCount, point);
  cornerCount++;
  return true;
}

bool GRPFACE::ComputeNormal()
{
  GRPPOINT* p0 = GetPosition(0);
  GRPPOINT* p1 = GetPosition(1);
  GRPPOINT* p2 = GetPosition(2);
  if (!p0 || !p1 || !p2)
    return false;
  // Corner order sets the side: (0,0,0), (1,0,0), (0,1,0) give +Z, and swapping the last two gives
  // -Z.
  GRPVECTOR a(p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
  GRPVECTOR b(p2->x - p0->x, p2->y - p0->y, p2->z - p0->z);
  normal.Cross(a, b);
  normal.Normalize();
  return true;
}

GRPPOINT* GRPFACE::GetPoint(int kind, int corner) const
{
  if (kind < 0 || kind >= GRPFACE_KINDS || !IsCorner(corner))
    return nullptr;
  return points[kind * CORNERS + corner];
}

void GRPFACE::SetPoint(int kind, int corner, GRPPOINT* point)
{
  if (kind < 0 || kind >= GRPFACE_KINDS || !IsCorner(corner))
  {
    delete point;
    return;
  }
  Replace(kind, corner, point, false);
}

void GRPFACE::BorrowPoint(int kind, int corner, GRPPOINT* point)
{
  // A bad slot is ignored without a delete, because the point still belongs to the caller.
  if (kind >= 0 && kind < GRPFACE_KINDS && IsCorner(corner))
    Replace(kind, corner, point, true);
}

void GRPFACE::Replace(int kind, int corner, GRPPOINT* point, bool borrow)
{
  int i = kind * CORNERS + corner;
  uint16_t bit = (uint16_t)(1u << i);
  GRPPOINT*& slot = points[i];
  // Storing the point already held must stop here, or the delete below would free the very point
  // being stored.
  if (slot == point)
  {
    // Borrowing what the slot holds hands it back to the caller.
    if (borrow)
      borrowed = (uint16_t)(borrowed | bit);
    return;
  }
  if (!(borrowed & bit))
    delete slot;
  slot = point;
  borrowed = (uint16_t)(borrow ? borrowed | bit : borrowed & ~bit);
}
