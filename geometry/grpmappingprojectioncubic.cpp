/*
 * Rewrites the texture coordinates of a mesh's vertex records in place, reading position and
 * normal from the same record, so the vertex arrays must exist first. Each vertex is judged by its
 * own normal, so corners of one face can be mapped along different axes.
 */
#include "geometry/grpmappingprojectioncubic.h"

#include <cmath> // std::fabs

#include "graphics/grpmesh.h"

namespace
{
// (value - minimum) / extent in double precision; a flat axis gives 0.
double Ratio(double value, double minimum, double extent)
{
  return extent != 0.0 ? (value - minimum) / extent : 0.0;
}
} // namespace

bool GRPMAPPINGPROJECTIONCUBIC::ApplyToMesh(GRPMESH* mesh, const GRPAABB& box)
{
  if (!mesh || !mesh->GetVertexData())
    return false;
  double mx = box.min.x, my = box.min.y, mz = box.min.z;
  double dx = (double)box.max.x - mx, dy = (double)box.max.y - my, dz = (double)box.max.z - mz;
  float* records = mesh->GetVertexData();
  for (int32_t v = 0; v < mesh->GetVertexCount(); v++)
  {
    float* record = records + (size_t)v * GRPMESH_VERTEX_FLOATS;
    double x = record[GRPMESH_VERTEX_POSITION], y = record[GRPMESH_VERTEX_POSITION + 1],
           z = record[GRPMESH_VERTEX_POSITION + 2];
    // Signs are dropped, so opposite sides share one mapping: in a box from 0, 4 wide and 2 high,
    // (1, 1) gets (0.25, 0.5) for normal z 1 and -1 alike.
    double nx = std::fabs(record[GRPMESH_VERTEX_NORMAL]), ny = std::fabs(record[GRPMESH_VERTEX_NORMAL + 1]),
           nz = std::fabs(record[GRPMESH_VERTEX_NORMAL + 2]);
    double u = 0.0, w = 0.0;
    if (nz > nx && nz > ny)
      u = Ratio(x, mx, dx), w = Ratio(y, my, dy);
    else if (nx > ny && nx > nz)
      u = Ratio(z, mz, dz), w = Ratio(y, my, dy);
    else if (ny > nx && ny > nz)
      u = Ratio(x, mx, dx), w = Ratio(z, mz, dz);
    record[GRPMESH_VERTEX_TEXCOORD] = (float)u;
    record[GRPMESH_VERTEX_TEXCOORD + 1] = (float)w;
  }
  return true;
}
