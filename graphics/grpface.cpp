#include "graphics/grpface.h"

#include <cstdint>
#include <new> // std::nothrow

GRPFACE::GRPFACE() = default;

GRPFACE::GRPFACE(GRPPOINT* p0, GRPPOINT* p1, GRPPOINT* p2)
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
  for (int i = 0; i < GRPFACE_KINDS * CORNERS; i++)
    if (other.points[i])
      points[i] = new GRPPOINT(*other.points[i]);
  for (int k = 0; k < CORNERS; k++)
    cornerIndices[k] = other.cornerIndices[k];
  cornerCount = CORNERS;
}

GRPFACE::~GRPFACE()
{
  for (GRPPOINT*& point : points)
  {
    delete point;
    point = nullptr;
  }
}

int32_t GRPFACE::VertexNumberOf(const GRPPOINT* point)
{
  return point ? (int32_t)(intptr_t)point->data : 0;
}

bool GRPFACE::AddVertex(GRPPOINT* point)
{
  if (cornerCount >= CORNERS)
  {
    delete point;
    return false;
  }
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
  GRPPOINT*& slot = points[kind * CORNERS + corner];
  if (slot != point)
    delete slot;
  slot = point;
}
