#include "import/grpfile3dobjpolygon.h"

#include <algorithm> // std::max
#include <cmath>     // std::atan2, std::fabs, std::isfinite, std::sqrt

#include "foundation/grppoint.h"
#include "foundation/kreaderlimits.h"
#include "foundation/kvector.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"

namespace
{
// A turn this much against the others (relative to the two edges) is taken
// as rounding of a straight corner.
const double STRAIGHT = 1e-6;
// A corner this far from a line (relative to the polygon's extent) is on
// it: positions are floats, good to about 6e-8 of their size.
const double ON_LINE = 1e-6;
const double TURN = 6.283185307179586;

bool SamePosition(const GRPFILE3DOBJPOLYGON::CORNER& a, const GRPFILE3DOBJPOLYGON::CORNER& b)
{
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Appends the triangle of corners a, b, c unless two of them share a
// position (it would have no area).
void AddTriangle(const GRPFILE3DOBJPOLYGON::CORNER* corners, uint32_t a, uint32_t b, uint32_t c,
                 std::vector<uint32_t>& out)
{
  if (!SamePosition(corners[a], corners[b]) && !SamePosition(corners[b], corners[c]) &&
      !SamePosition(corners[a], corners[c]))
    out.insert(out.end(), {a, b, c});
}

// Calls visit(a, b, a x b, a . b) for each edge a and the next b (the last
// with the first), u and v pairs; stops at a false answer.
template <typename VISIT>
bool EachTurn(const std::vector<double>& edges, VISIT visit)
{
  size_t n = edges.size() / 2;
  for (size_t i = 0; i < n; i++)
  {
    const double* a = &edges[2 * i];
    const double* b = &edges[2 * ((i + 1) % n)];
    if (!visit(a, b, a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]))
      return false;
  }
  return true;
}

void Cross(const double a[3], const double b[3], double out[3])
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

bool Normalize(double v[3])
{
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0.0) || !std::isfinite(length))
    return false;
  for (int k = 0; k < 3; k++)
    v[k] /= length;
  return true;
}
} // namespace

GRPFILE3DOBJPOLYGON::RESULT GRPFILE3DOBJPOLYGON::Split(const std::vector<CORNER>& corners,
                                                       std::vector<uint32_t>& out)
{
  uint32_t count = (uint32_t)corners.size();
  if (count < 3)
    return WHOLE;
  RESULT result = SplitOnce(corners.data(), count, out);
  if (result != WINDING)
    return result;
  // "1 2 3 4 1 2 3 4 ...": the cycle once.
  uint32_t period = Period(corners.data(), count);
  return period < count ? SplitOnce(corners.data(), period, out) : WINDING;
}

GRPFILE3DOBJPOLYGON::RESULT GRPFILE3DOBJPOLYGON::SplitOnce(const CORNER* corners, uint32_t count,
                                                           std::vector<uint32_t>& out)
{
  // Newell's normal, from the first corner (twice the area, along the
  // normal about which the corners turn counter-clockwise).
  for (double& n : normal)
    n = 0.0;
  const CORNER& origin = corners[0];
  for (uint32_t i = 0; i < count; i++)
  {
    const CORNER& p = corners[i];
    const CORNER& q = corners[(i + 1) % count];
    double a[3] = {(double)p.x - origin.x, (double)p.y - origin.y, (double)p.z - origin.z};
    double b[3] = {(double)q.x - origin.x, (double)q.y - origin.y, (double)q.z - origin.z};
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  if (!Normalize(normal))
  {
    Fan(corners, count, out);
    return WHOLE;
  }
  // u, v and the normal right-handed: the axis the normal leans on least.
  int least = 0;
  for (int k = 1; k < 3; k++)
    if (std::fabs(normal[k]) < std::fabs(normal[least]))
      least = k;
  double axis[3] = {0.0, 0.0, 0.0};
  axis[least] = 1.0;
  Cross(normal, axis, axisU);
  Normalize(axisU);
  Cross(normal, axisU, axisV);
  if (IsConvex(corners, count))
  {
    Fan(corners, count, out);
    return WHOLE;
  }
  // A spike or a hair turns half a turn either way at its tip: the turns
  // are counted without them.
  std::vector<uint32_t> kept = AreaCorners(corners, count);
  areaCorners.clear();
  for (uint32_t k : kept)
    areaCorners.push_back(corners[k]);
  if (kept.size() >= 3 && std::fabs(Turns(areaCorners.data(), (uint32_t)kept.size())) > 1.5)
    return WINDING;
  if (count > KREADERLIMITS::OBJ_MAX_CLIPPED_CORNERS)
  {
    Fan(corners, count, out);
    return FANNED;
  }
  if (!Clip(corners, kept, out))
    Fan(corners, count, out);
  return WHOLE;
}

void GRPFILE3DOBJPOLYGON::Fan(const CORNER* corners, uint32_t count, std::vector<uint32_t>& out) const
{
  for (uint32_t k = 1; k + 1 < count; k++)
    AddTriangle(corners, 0, k, k + 1, out);
}

void GRPFILE3DOBJPOLYGON::Project(const CORNER& corner, const CORNER& origin, double& u, double& v) const
{
  double d[3] = {(double)corner.x - origin.x, (double)corner.y - origin.y, (double)corner.z - origin.z};
  u = d[0] * axisU[0] + d[1] * axisU[1] + d[2] * axisU[2];
  v = d[0] * axisV[0] + d[1] * axisV[1] + d[2] * axisV[2];
}

void GRPFILE3DOBJPOLYGON::FindEdges(const CORNER* corners, uint32_t count)
{
  edges.clear();
  for (uint32_t i = 0; i < count; i++)
  {
    const CORNER& a = corners[i];
    const CORNER& b = corners[(i + 1) % count];
    if (SamePosition(a, b))
      continue;
    double au, av, bu, bv;
    Project(a, corners[0], au, av);
    Project(b, corners[0], bu, bv);
    edges.insert(edges.end(), {bu - au, bv - av});
  }
}

// Every corner turns left (or goes straight on) and the edges' direction
// crosses the u axis once.
bool GRPFILE3DOBJPOLYGON::IsConvex(const CORNER* corners, uint32_t count)
{
  FindEdges(corners, count);
  uint32_t crossings = 0;
  bool turnsLeft = EachTurn(edges, [&](const double* a, const double* b, double cross, double dot) {
    double scale = std::sqrt((a[0] * a[0] + a[1] * a[1]) * (b[0] * b[0] + b[1] * b[1]));
    crossings += a[1] < 0.0 && b[1] >= 0.0;
    return cross >= -STRAIGHT * scale && (cross > STRAIGHT * scale || dot >= 0.0);
  });
  return turnsLeft && crossings == 1;
}

double GRPFILE3DOBJPOLYGON::Turns(const CORNER* corners, uint32_t count)
{
  FindEdges(corners, count);
  double angle = 0.0;
  EachTurn(edges, [&](const double*, const double*, double cross, double dot) {
    angle += std::atan2(cross, dot);
    return true;
  });
  return angle / TURN;
}

bool GRPFILE3DOBJPOLYGON::Clip(const CORNER* corners, const std::vector<uint32_t>& kept, std::vector<uint32_t>& out)
{
  if (kept.size() < 3)
    return true;
  // The clipper takes a clockwise outline (y up): v turned down.
  std::vector<GRPPOINT> points(kept.size());
  KVECTOR<GRPPOINT*> list;
  list.Reserve((uint32_t)kept.size());
  for (size_t i = 0; i < kept.size(); i++)
  {
    double u, v;
    Project(corners[kept[i]], corners[0], u, v);
    points[i] = GRPPOINT((float)u, (float)-v, 0.0f);
    list.Add(&points[i]);
  }
  // Each ear as predecessor, corner, successor: the corners' own turn.
  ears.clear();
  if (!GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEarPositions(list, ears))
    return false;
  for (size_t k = 0; k + 2 < ears.size(); k += 3)
    AddTriangle(corners, kept[ears[k]], kept[ears[k + 1]], kept[ears[k + 2]], out);
  return true;
}

std::vector<uint32_t> GRPFILE3DOBJPOLYGON::AreaCorners(const CORNER* corners, uint32_t count) const
{
  // A corner at the position of its neighbour, and one whose two edges go
  // out and back along one line (the tip of a spike or of a hair through
  // other corners), add no area. Each taken out may make its neighbours
  // such corners too: they are looked at again, until none is left.
  std::vector<double> u(count), v(count);
  std::vector<uint32_t> prev(count), next(count), work(count);
  double extent = 0.0;
  for (uint32_t i = 0; i < count; i++)
  {
    Project(corners[i], corners[0], u[i], v[i]);
    extent = std::max(extent, std::max(std::fabs(u[i]), std::fabs(v[i])));
    prev[i] = (i + count - 1) % count;
    next[i] = (i + 1) % count;
    work[i] = count - 1 - i; // the first corner is looked at first
  }
  std::vector<bool> gone(count, false);
  uint32_t left = count;
  auto same = [corners](uint32_t a, uint32_t b) { return SamePosition(corners[a], corners[b]); };
  // The edges go back along one line when the end of the shorter lies on
  // the longer's line, within the rounding of the positions.
  auto goesBack = [&](uint32_t p, uint32_t i, uint32_t q) {
    double a[2] = {u[i] - u[p], v[i] - v[p]}, b[2] = {u[q] - u[i], v[q] - v[i]};
    double cross = a[0] * b[1] - a[1] * b[0], dot = a[0] * b[0] + a[1] * b[1];
    double longer = std::sqrt(std::max(a[0] * a[0] + a[1] * a[1], b[0] * b[0] + b[1] * b[1]));
    return dot < 0.0 && std::fabs(cross) <= ON_LINE * extent * longer;
  };
  while (!work.empty() && left >= 3)
  {
    uint32_t i = work.back();
    work.pop_back();
    if (gone[i])
      continue;
    uint32_t p = prev[i], q = next[i];
    // Of two corners at one position the one first in the face stays.
    uint32_t out = same(p, i) ? std::max(p, i) : same(i, q) ? std::max(i, q) : goesBack(p, i, q) ? i : count;
    if (out == count)
      continue;
    gone[out] = true;
    left--;
    next[prev[out]] = next[out];
    prev[next[out]] = prev[out];
    work.insert(work.end(), {next[out], prev[out]});
    if (out != i)
      work.push_back(i);
  }
  std::vector<uint32_t> kept;
  kept.reserve(left);
  for (uint32_t i = 0; i < count; i++)
    if (!gone[i])
      kept.push_back(i);
  return kept;
}

uint32_t GRPFILE3DOBJPOLYGON::Period(const CORNER* corners, uint32_t count)
{
  for (uint32_t period = 3; period <= count / 2; period++)
  {
    if (count % period)
      continue;
    uint32_t k = period;
    while (k < count && corners[k].id == corners[k - period].id)
      k++;
    if (k == count)
      return period;
  }
  return count;
}
