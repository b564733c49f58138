#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"

#include <algorithm> // std::min, std::max, std::sort
#include <cfloat>    // FLT_EPSILON
#include <cmath>     // INFINITY, std::isfinite, std::isnan, std::sqrt, std::fabs
#include <cstdint>
#include <cstring>   // std::memcpy
#include <new>       // std::nothrow
#include <utility>   // std::move
#include <vector>

#include "geometry/grpanchorpoint.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpfaceblocks.h"
#include "graphics/grpmesh.h"

namespace
{
// The ear test's triangle: a point blocks the ear when it lies inside the
// triangle or within a tolerance of its boundary (the diagonal too), unless
// it sits on a corner. The tolerance is relative to the coordinates: a
// point on an edge by construction is off it by rounding of that order.
class EARTRIANGLE
{
public:
  EARTRIANGLE(const GRPPOINT& p, const GRPPOINT& s, const GRPPOINT& r)
  {
    const GRPPOINT* corners[3] = {&p, &s, &r};
    float extent = 0.0f;
    for (const GRPPOINT* c : corners)
      extent = std::max({extent, std::fabs(c->x), std::fabs(c->y)});
    tolerance = 4.0 * FLT_EPSILON * extent;
    float margin = (float)tolerance;
    low.x = std::min({p.x, s.x, r.x}) - margin;
    low.y = std::min({p.y, s.y, r.y}) - margin;
    high.x = std::max({p.x, s.x, r.x}) + margin;
    high.y = std::max({p.y, s.y, r.y}) + margin;
    for (int k = 0; k < 3; k++)
    {
      const GRPPOINT& a = *corners[k];
      const GRPPOINT& b = *corners[(k + 1) % 3];
      EDGE& e = edges[k];
      e.x = a.x;
      e.y = a.y;
      e.ax = a.x;
      e.ay = a.y;
      e.ex = (double)b.x - a.x;
      e.ey = (double)b.y - a.y;
      e.farFromLine = 4.0 * tolerance * tolerance * (e.ex * e.ex + e.ey * e.ey);
    }
  }

  bool Blocks(const GRPPOINT& q) const { return Blocks(q.x, q.y); }
  bool Blocks(float qx, float qy) const
  {
    if (qx < low.x || qx > high.x || qy < low.y || qy > high.y)
      return false;
    // (b - a) x (q - a) per edge a-b, in double precision.
    double side[3];
    for (int k = 0; k < 3; k++)
      side[k] = edges[k].ex * ((double)qy - edges[k].ay) - edges[k].ey * ((double)qx - edges[k].ax);
    bool inside = (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
    // Twice the tolerance off an edge's line is far from the edge whatever
    // the rounding: the exact distance is needed only nearer.
    for (int k = 0; k < 3 && !inside; k++)
      inside = !(side[k] * side[k] > edges[k].farFromLine) && IsNearEdge(edges[k], qx, qy);
    if (!inside)
      return false;
    for (const EDGE& e : edges)
      if (qx == e.x && qy == e.y)
        return false;
    return true;
  }
  const GRPPOINT& Low() const { return low; }
  const GRPPOINT& High() const { return high; }
  double Tolerance() const { return tolerance; }

  // The x range, widened by the tolerance, of the part of the triangle with
  // y from ya to yb; false when it has none there.
  bool RowExtent(double ya, double yb, double& xl, double& xh) const
  {
    if (!rowsMeasured)
      MeasureEdges();
    xl = INFINITY;
    xh = -INFINITY;
    for (const EDGE& e : edges)
    {
      double y0 = std::max(ya, e.ylow), y1 = std::min(yb, e.yhigh);
      if (y0 > y1)
        continue;
      double x0 = e.xlow, x1 = e.xhigh;
      if (e.slope != 0.0)
      {
        // The edge's x at both ends of its part in the row, kept within the
        // edge whatever the rounding.
        double xa = e.ax + (y0 - e.ay) * e.slope, xb = e.ax + (y1 - e.ay) * e.slope;
        x0 = std::max(x0, std::min(xa, xb));
        x1 = std::min(x1, std::max(xa, xb));
      }
      xl = std::min(xl, x0);
      xh = std::max(xh, x1);
    }
    xl -= tolerance;
    xh += tolerance;
    return xl <= xh;
  }

private:
  // An edge a-b: a as floats and in double precision, b - a, the square of
  // twice the tolerance times its length, its bounds and dx / dy (0 when
  // level or upright).
  struct EDGE
  {
    float x, y;
    double ax, ay, ex, ey;
    double farFromLine;
    double ylow, yhigh, xlow, xhigh, slope;
  };

  // What RowExtent reads, had on its first call: a triangle in one row
  // never needs it.
  void MeasureEdges() const
  {
    for (EDGE& e : edges)
    {
      e.ylow = std::min(e.ay, e.ay + e.ey);
      e.yhigh = std::max(e.ay, e.ay + e.ey);
      e.xlow = std::min(e.ax, e.ax + e.ex);
      e.xhigh = std::max(e.ax, e.ax + e.ex);
      e.slope = e.ey != 0.0 ? e.ex / e.ey : 0.0;
    }
    rowsMeasured = true;
  }

  bool IsNearEdge(const EDGE& e, float qx, float qy) const
  {
    double gx = (double)qx - e.ax, gy = (double)qy - e.ay;
    double length2 = e.ex * e.ex + e.ey * e.ey;
    double t = length2 > 0.0 ? std::min(1.0, std::max(0.0, (e.ex * gx + e.ey * gy) / length2)) : 0.0;
    double dx = gx - t * e.ex, dy = gy - t * e.ey;
    return dx * dx + dy * dy <= tolerance * tolerance;
  }

  mutable EDGE edges[3];
  mutable bool rowsMeasured = false;
  double tolerance = 0.0;
  GRPPOINT low, high;
};

// Corner p between r and s is convex for a clockwise outline; collinear
// corners pass.
bool IsConvexCorner(const GRPPOINT& p, const GRPPOINT& r, const GRPPOINT& s)
{
  return !((p.x - r.x) * (s.y - r.y) - (s.x - r.x) * (p.y - r.y) >= GRPSPLINE_EPSILON);
}

// A set of point numbers below a size fixed at the start: a bit for each,
// and a bit for each word of them that holds any, so that the greatest
// member below a number is found without walking the empty words one by one.
class POINTSET
{
public:
  void Fill(int32_t count)
  {
    words.assign(((size_t)count + 63) / 64, 0);
    summary.assign((words.size() + 63) / 64, 0);
    for (int32_t i = 0; i < count; i++)
      Insert(i);
  }
  void Insert(int32_t i)
  {
    words[(size_t)i >> 6] |= Bit(i);
    summary[(size_t)i >> 12] |= Bit(i >> 6);
  }
  void Erase(int32_t i)
  {
    uint64_t& word = words[(size_t)i >> 6];
    word &= ~Bit(i);
    if (!word)
      summary[(size_t)i >> 12] &= ~Bit(i >> 6);
  }
  // The greatest member below the limit, or -1.
  int32_t Below(int32_t limit) const
  {
    if (limit <= 0)
      return -1;
    int32_t i = limit - 1;
    size_t w = (size_t)i >> 6;
    uint64_t below = words[w] & (~0ull >> (63 - (i & 63)));
    if (below)
      return (int32_t)(w * 64 + Highest(below));
    size_t s = w >> 6;
    uint64_t any = summary[s] & (Bit((int32_t)w) - 1);
    while (!any)
    {
      if (s == 0)
        return -1;
      any = summary[--s];
    }
    w = s * 64 + Highest(any);
    return (int32_t)(w * 64 + Highest(words[w]));
  }

private:
  static uint64_t Bit(int32_t i) { return 1ull << (i & 63); }
  static int Highest(uint64_t v) { return 63 - __builtin_clzll(v); }
  std::vector<uint64_t> words, summary;
};

// The working list during clipping: points keep their list order and are
// only removed, so neighbours are links, the extremes are the first points
// left in four presorted orders, and the points near a triangle come from
// a grid of the points left (a clipped point leaves its cell; the grid is
// made again, coarser, each time the points left fall to a quarter). A
// corner found to be no ear stays so while its neighbours and the point
// found in its triangle stay, so it is tested again only then. Gives the
// same ears as walking the list.
class EARLIST
{
public:
  // Over copies of the points, numbered as given.
  explicit EARLIST(std::vector<GRPPOINT>&& points) : copies(std::move(points))
  {
    int32_t n = (int32_t)copies.size();
    left = n;
    next.resize((size_t)n);
    previous.resize((size_t)n);
    removed.assign((size_t)n, 0);
    for (int32_t i = 0; i < n; i++)
    {
      next[(size_t)i] = (i + 1) % n;
      previous[(size_t)i] = (n + i - 1) % n;
    }
    first = n ? 0 : -1;
    last = n ? n - 1 : -1;
    blocker.assign((size_t)n, UNTESTED);
    firstBlocked.assign((size_t)n, -1);
    lastBlocker.assign((size_t)n, -1);
    untested.Fill(n);
    SortOrders();
    BuildGrid();
  }

  int32_t Count() const { return left; }
  int32_t Next(int32_t i) const { return next[(size_t)i]; }
  int32_t Previous(int32_t i) const { return previous[(size_t)i]; }
  const GRPPOINT& At(int32_t i) const { return copies[(size_t)i]; }

  // Least x, greatest x, greatest y, least y (earliest on ties).
  void Extremes(int32_t out[4])
  {
    for (int k = 0; k < 4; k++)
    {
      while (removed[(size_t)orders[k][cursors[k]]])
        cursors[k]++;
      out[k] = orders[k][cursors[k]];
    }
  }

  void Remove(int32_t i)
  {
    removed[(size_t)i] = 1;
    LeaveCell(i);
    untested.Erase(i);
    left--;
    next[(size_t)previous[(size_t)i]] = next[(size_t)i];
    previous[(size_t)next[(size_t)i]] = previous[(size_t)i];
    Retest(previous[(size_t)i]);
    Retest(next[(size_t)i]);
    for (int32_t k = firstBlocked[(size_t)i]; k >= 0; k = blockedLinks[(size_t)k].next)
      if (blocker[(size_t)blockedLinks[(size_t)k].corner] == i)
        Retest(blockedLinks[(size_t)k].corner);
    firstBlocked[(size_t)i] = -1;
    if (i == last)
      last = left ? previous[(size_t)i] : -1;
    if (i == first)
      first = left ? next[(size_t)i] : -1;
    if (hasGrid && left < gridded / 4)
      BuildGrid();
  }

  // The ear test, the same rule as IsEarAt: a convex corner whose triangle
  // no other point left blocks.
  bool IsEar(int32_t at)
  {
    if (blocker[(size_t)at] != UNTESTED)
      return false;
    const GRPPOINT& p = copies[(size_t)at];
    int32_t s = next[(size_t)at], r = previous[(size_t)at];
    int32_t found = NOT_CONVEX;
    if (IsConvexCorner(p, copies[(size_t)r], copies[(size_t)s]))
    {
      const EARTRIANGLE ear(p, copies[(size_t)s], copies[(size_t)r]);
      found = Blocks(ear, lastBlocker[(size_t)at], s, r) ? lastBlocker[(size_t)at] : FindBlocker(ear, s, r);
      if (found < 0)
        return true;
      lastBlocker[(size_t)at] = found;
      blockedLinks.push_back(BLOCKEDLINK{at, firstBlocked[(size_t)found]});
      firstBlocked[(size_t)found] = (int32_t)blockedLinks.size() - 1;
    }
    blocker[(size_t)at] = found;
    untested.Erase(at);
    return false;
  }

  // The last ear in list order, or -1.
  int32_t LastEar()
  {
    for (int32_t i = untested.Below((int32_t)copies.size()); i >= 0; i = untested.Below(i))
      if (IsEar(i))
        return i;
    return -1;
  }

  // A point left, but the two given, that blocks the ear; -1 when none.
  int32_t FindBlocker(const EARTRIANGLE& ear, int32_t skipA, int32_t skipB) const
  {
    if (!hasGrid)
    {
      for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
        if (i != skipA && i != skipB && ear.Blocks(copies[(size_t)i]))
          return i;
      return -1;
    }
    // Row by row, the cells under the triangle's part in the row. The row
    // is widened by the tolerance (a blocking point is that near the
    // triangle) and, with the cells, by a hundredth of a cell: Cell rounds
    // by far less.
    int32_t cy0 = Cell(ear.Low().y, y0, height), cy1 = Cell(ear.High().y, y0, height);
    const double rowHeight = (double)height / side, cellWidth = (double)width / side, perCell = side / (double)width;
    const double margin = 0.01 * rowHeight + ear.Tolerance();
    for (int32_t cy = cy0; cy <= cy1; cy++)
    {
      // A triangle in one row: its own x range.
      double xl = ear.Low().x, xh = ear.High().x;
      double ya = y0 + rowHeight * cy - margin, yb = y0 + rowHeight * (cy + 1) + margin;
      if (cy0 < cy1 && !ear.RowExtent(ya, yb, xl, xh))
        continue;
      int32_t cx0 = Column((xl - x0) * perCell - 0.01), cx1 = Column((xh - x0) * perCell + 0.01);
      // A point of the row outside the part's x range (as widened) is
      // passed over before the full test.
      xl -= 0.01 * cellWidth;
      xh += 0.01 * cellWidth;
      for (int32_t cx = cx0; cx <= cx1; cx++)
      {
        const int32_t cell = cy * side + cx;
        const int32_t* member = members.data() + cellStart[(size_t)cell];
        const XY* at = memberXY.data() + cellStart[(size_t)cell];
        for (int32_t k = 0, n = cellCount[(size_t)cell]; k < n; k++)
          if (at[k].x >= xl && at[k].x <= xh && member[k] != skipA && member[k] != skipB &&
              ear.Blocks(at[k].x, at[k].y))
            return member[k];
      }
    }
    return -1;
  }

  // The numbers of the points left, in order.
  std::vector<int32_t> Left() const
  {
    std::vector<int32_t> numbers;
    numbers.reserve((size_t)left);
    for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
      numbers.push_back(i);
    return numbers;
  }

private:
  // Two sorts: least x and least y, earliest first on ties; the greatest
  // are the same orders walked back, each run of ties kept earliest first.
  void SortOrders()
  {
    const std::vector<GRPPOINT>& p = copies;
    SortBy(orders[0], [&p](int32_t i) { return p[(size_t)i].x; });
    SortBy(orders[3], [&p](int32_t i) { return p[(size_t)i].y; });
    Reversed(orders[0], orders[1], [&p](int32_t i) { return p[(size_t)i].x; });
    Reversed(orders[3], orders[2], [&p](int32_t i) { return p[(size_t)i].y; });
  }
  template <typename KEY>
  void SortBy(std::vector<int32_t>& order, KEY key) const
  {
    // Key and number in one word each: the same strict order as comparing
    // the keys, then the numbers.
    std::vector<uint64_t> words(copies.size());
    for (size_t i = 0; i < copies.size(); i++)
      words[i] = (uint64_t)Ordered(key((int32_t)i)) << 32 | (uint32_t)i;
    if (words.size() < 64)
      std::sort(words.begin(), words.end());
    else
      SortKeys(words);
    order.resize(copies.size());
    for (size_t i = 0; i < copies.size(); i++)
      order[i] = (int32_t)(uint32_t)words[i];
  }
  // The words (numbers in order) by their key halves, a byte at a time from
  // the lowest; each pass keeps the order of equal bytes, so equal keys stay
  // in number order.
  static void SortKeys(std::vector<uint64_t>& words)
  {
    std::vector<uint64_t> spare(words.size());
    for (int shift = 32; shift < 64; shift += 8)
    {
      size_t start[257] = {};
      for (uint64_t w : words)
        start[((w >> shift) & 255) + 1]++;
      if (std::find(start + 1, start + 257, words.size()) != start + 257)
        continue; // one byte value for all
      for (int b = 1; b < 257; b++)
        start[b] += start[b - 1];
      for (uint64_t w : words)
        spare[start[(w >> shift) & 255]++] = w;
      words.swap(spare);
    }
  }
  // A word that orders as the number does (-0 as +0), every NaN last.
  static uint32_t Ordered(float f)
  {
    if (std::isnan(f))
      return UINT32_MAX;
    f += 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
  }
  template <typename KEY>
  static void Reversed(const std::vector<int32_t>& from, std::vector<int32_t>& to, KEY key)
  {
    to.resize(from.size());
    size_t out = 0;
    for (size_t end = from.size(); end > 0;)
    {
      size_t start = end - 1;
      while (start > 0 && key(from[start - 1]) == key(from[start]))
        start--;
      for (size_t k = start; k < end; k++)
        to[out++] = from[k];
      end = start;
    }
  }

  static int32_t Cell(float v, float origin, float extent, int32_t count)
  {
    float f = (v - origin) / extent * (float)count;
    if (!(f > 0.0f))
      return 0;
    return f >= (float)count ? count - 1 : (int32_t)f;
  }
  int32_t Cell(float v, float origin, float extent) const { return Cell(v, origin, extent, side); }
  // The column of a position counted in cells from the grid's left side,
  // within the grid.
  int32_t Column(double cells) const
  {
    return cells > 0.0 ? (int32_t)std::min(cells, (double)(side - 1)) : 0;
  }

  // About one point left per cell; few points or a non-finite or flat
  // extent get none (the ear test then walks the list).
  void BuildGrid()
  {
    hasGrid = false;
    gridded = left;
    if (left < 64)
      return;
    x0 = y0 = INFINITY;
    float x1 = -INFINITY, y1 = -INFINITY;
    for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
    {
      const GRPPOINT* q = &copies[(size_t)i];
      x0 = std::min(x0, q->x);
      y0 = std::min(y0, q->y);
      x1 = std::max(x1, q->x);
      y1 = std::max(y1, q->y);
    }
    width = x1 - x0;
    height = y1 - y0;
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0.0f) || !(height > 0.0f))
      return;
    side = (int32_t)std::sqrt((double)left);
    // Each cell's points lie together in members, counted from cellStart.
    cellCount.assign((size_t)(side * side), 0);
    cellStart.assign((size_t)(side * side), 0);
    cellOf.resize(copies.size());
    slot.resize(copies.size());
    for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
    {
      const GRPPOINT* q = &copies[(size_t)i];
      cellOf[(size_t)i] = Cell(q->y, y0, height) * side + Cell(q->x, x0, width);
      cellCount[(size_t)cellOf[(size_t)i]]++;
    }
    for (size_t c = 1; c < cellStart.size(); c++)
      cellStart[c] = cellStart[c - 1] + cellCount[c - 1];
    members.resize((size_t)left);
    memberXY.resize((size_t)left);
    std::fill(cellCount.begin(), cellCount.end(), 0);
    for (int32_t k = 0, i = first; k < left; k++, i = next[(size_t)i])
    {
      const int32_t cell = cellOf[(size_t)i];
      slot[(size_t)i] = cellStart[(size_t)cell] + cellCount[(size_t)cell]++;
      members[(size_t)slot[(size_t)i]] = i;
      memberXY[(size_t)slot[(size_t)i]] = XY{copies[(size_t)i].x, copies[(size_t)i].y};
    }
    hasGrid = true;
  }

  // Whether the point, a point left but the two given, blocks the ear.
  bool Blocks(const EARTRIANGLE& ear, int32_t i, int32_t skipA, int32_t skipB) const
  {
    return i >= 0 && !removed[(size_t)i] && i != skipA && i != skipB && ear.Blocks(copies[(size_t)i]);
  }

  // A corner whose neighbours or blocker changed is tested again.
  void Retest(int32_t i)
  {
    if (removed[(size_t)i] || blocker[(size_t)i] == UNTESTED)
      return;
    blocker[(size_t)i] = UNTESTED;
    untested.Insert(i);
  }

  // Takes the point out of its cell: the cell's last point takes its slot.
  void LeaveCell(int32_t i)
  {
    if (!hasGrid)
      return;
    const int32_t cell = cellOf[(size_t)i];
    const int32_t end = cellStart[(size_t)cell] + --cellCount[(size_t)cell];
    const int32_t moved = members[(size_t)end];
    members[(size_t)slot[(size_t)i]] = moved;
    memberXY[(size_t)slot[(size_t)i]] = memberXY[(size_t)end];
    slot[(size_t)moved] = slot[(size_t)i];
  }

  std::vector<GRPPOINT> copies; // of the points, side by side for the ear tests
  std::vector<int32_t> next, previous;
  std::vector<uint8_t> removed;
  std::vector<int32_t> orders[4];
  size_t cursors[4] = {0, 0, 0, 0};
  int32_t left = 0, first = -1, last = -1;
  bool hasGrid = false; // whether the grid is made
  struct XY
  {
    float x, y;
  };
  std::vector<int32_t> cellStart, cellCount, members;
  std::vector<XY> memberXY; // the members' coordinates, side by side
  std::vector<int32_t> cellOf, slot; // a gridded point's cell and place in members
  int32_t gridded = 0;               // points left when the grid was made
  // Per corner: UNTESTED, NOT_CONVEX, or the point found in its triangle.
  // Per point, the corners it was found in, linked from firstBlocked (an
  // entry whose corner has been tested again since is passed over). The
  // corners to test, in list order.
  static constexpr int32_t UNTESTED = -2, NOT_CONVEX = -1;
  struct BLOCKEDLINK
  {
    int32_t corner;
    int32_t next;
  };
  std::vector<int32_t> blocker;
  std::vector<int32_t> firstBlocked;
  // Per corner, the point last found in its triangle: tried first when the
  // corner is tested again, it often blocks the new triangle too.
  std::vector<int32_t> lastBlocker;
  std::vector<BLOCKEDLINK> blockedLinks;
  POINTSET untested;
  int32_t side = 0;
  float x0 = 0.0f, y0 = 0.0f, width = 0.0f, height = 0.0f;
};

// Clips ears until two points remain or no ear is left, calling
// clip(ear, previous, next) on each before it leaves the list; a false
// answer stops there, the ear kept. True when the list was used up. One ear per turn, in a loop: outlines of thousands
// of points would recurse too deep.
template <typename CLIP>
bool ClipAll(EARLIST& ears, CLIP clip)
{
  while (ears.Count() >= 2)
  {
    int32_t extremes[4];
    ears.Extremes(extremes);
    int32_t ear = -1;
    for (int32_t candidate : extremes)
    {
      if (ears.IsEar(candidate))
      {
        ear = candidate;
        break;
      }
    }
    // Else the last ear in list order.
    if (ear < 0)
      ear = ears.LastEar();
    if (ear < 0)
      return false;
    if (!clip(ear, ears.Previous(ear), ears.Next(ear)))
      return false;
    ears.Remove(ear);
    if (ears.Count() <= 2)
      break;
  }
  return true;
}

// An ear with two corners at one position (x, y) makes no triangle.
bool IsFlat(const GRPPOINT& p, const GRPPOINT& r, const GRPPOINT& s)
{
  return (p.x == r.x && p.y == r.y) || (p.x == s.x && p.y == s.y);
}

// How faces are made: facing +z (corners p, r, s) or -z (p, s, r), at
// depth offset + z. With shared points (one per point of the list, at its
// depth, and one normal) every face borrows its corners and normal from
// them; else each face owns copies.
struct FACEMAKING
{
  bool front;
  float depthOffset;
  GRPPOINT* const* shared = nullptr; // by list number
  GRPPOINT* sharedNormal = nullptr;
  GRPFACEBLOCKS* blocks = nullptr; // where the faces are made, else the heap
};

// Null when a request is refused. A face's three corners share one normal.
GRPFACE* MakeFace(const FACEMAKING& making, int32_t p, int32_t r, int32_t s, const EARLIST& ears)
{
  const int32_t corners[3] = {p, making.front ? r : s, making.front ? s : r};
  GRPFACE* face = making.blocks ? making.blocks->NewFace() : new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  if (making.shared)
  {
    face->BorrowCorners(making.shared[corners[0]], making.shared[corners[1]], making.shared[corners[2]]);
    for (int k = 0; k < 3; k++)
      face->BorrowPoint(GRPFACE_KIND_NORMAL, k, making.sharedNormal);
  }
  else
  {
    GRPPOINT* vertexNormal = new (std::nothrow) GRPPOINT(0.0f, 0.0f, making.front ? 1.0f : -1.0f);
    face->SetVertexNormal(0, vertexNormal);
    bool complete = vertexNormal != nullptr;
    for (int k = 0; k < 3 && complete; k++)
    {
      const GRPPOINT& c = ears.At(corners[k]);
      GRPPOINT* vertex = new (std::nothrow) GRPPOINT(c.x, c.y, making.depthOffset + c.z, c.data);
      complete = vertex && face->AddVertex(vertex);
      face->SetCornerIndex(k, GRPANCHORPOINT::IndexOf(c));
      if (k)
        face->BorrowPoint(GRPFACE_KIND_NORMAL, k, vertexNormal);
    }
    if (!complete)
    {
      delete face;
      return nullptr;
    }
  }
  face->SetNormal(GRPVECTOR(0.0f, 0.0f, 1.0f));
  return face;
}

// Clips every ear into a face (faces null: made and dropped), handing each
// clipped corner to gone(corner). False when a face was refused: clipping
// stops there, that ear kept.
template <typename GONE>
bool ClipInto(EARLIST& ears, KVECTOR<GRPFACE*>* faces, const FACEMAKING& making, GONE gone)
{
  bool whole = true;
  ClipAll(ears, [&](int32_t ear, int32_t previous, int32_t next) {
    if (!IsFlat(ears.At(ear), ears.At(previous), ears.At(next)))
    {
      GRPFACE* face = MakeFace(making, ear, previous, next, ears);
      whole = face != nullptr;
      if (!whole)
        return false;
      if (faces)
        faces->Add(face);
      else if (!making.blocks)
        delete face;
    }
    gone(ear);
    return true;
  });
  return whole;
}

// Copies of the listed points, numbered as listed.
std::vector<GRPPOINT> CopiesOf(const KVECTOR<GRPPOINT*>& list)
{
  std::vector<GRPPOINT> copies;
  copies.reserve(list.size);
  for (uint32_t i = 0; i < list.size; i++)
    copies.push_back(*list.data[i]);
  return copies;
}
} // namespace

GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* builder)
    : ALGORITHM(builder), normal(0.0f, 0.0f, 1.0f)
{
}

// A request refused anywhere fails the whole contour: null, and WasRefused.
GRPMESH* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::Build(GRPSHAPE* shape)
{
  refused = false;
  if (!builder)
    return nullptr;
  GRPMESH* mesh = NewMesh();
  if (!mesh || !Triangulate(shape, mesh))
  {
    refused = true;
    delete mesh;
    return nullptr;
  }
  return mesh;
}

GRPELEMENT* GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::CreateElement(GRPSHAPE* shape)
{
  return WrapMesh(Build(shape));
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::Triangulate(GRPSHAPE* shape, GRPMESH* mesh)
{
  GRPSPLINE* contour = shape && shape->size ? shape->data[0] : nullptr;
  uint32_t n = contour ? contour->GetCount() : 0;
  if (n < 3)
    return true;
  // The last record repeats the first. Each copy carries its record's number.
  std::vector<GRPPOINT> copies;
  copies.reserve(n - 1);
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPPOINT& source = contour->Get(i)->point;
    copies.emplace_back(source.x, source.y, source.z);
    GRPANCHORPOINT::SetIndex(copies.back(), (int32_t)i);
  }
  // The faces (at most n - 3) and the points they share, one per corner
  // and one normal, are the mesh's blocks'.
  const bool front = normal.z > 0.0f;
  GRPFACEBLOCKS* blocks = mesh->GetFaceBlocks();
  blocks->Reserve(n - 3, n);
  std::vector<GRPPOINT*> shared(n - 1);
  for (uint32_t i = 0; i + 1 < n; i++)
  {
    const GRPPOINT& c = copies[i];
    shared[i] = blocks->NewPoint(c.x, c.y, depthOffset + c.z, c.data);
    if (!shared[i])
      return false;
  }
  GRPPOINT* sharedNormal = blocks->NewPoint(0.0f, 0.0f, front ? 1.0f : -1.0f);
  if (!sharedNormal)
    return false;
  const FACEMAKING making{front, depthOffset, shared.data(), sharedNormal, blocks};
  EARLIST ears(std::move(copies));
  return ClipInto(ears, mesh->GetFaces(), making, [](int32_t) {});
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsEar(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point)
{
  int at = list.Find(const_cast<GRPPOINT*>(point));
  return builder && at >= 0 && IsEarAt(list, (uint32_t)at);
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::IsEarAt(const KVECTOR<GRPPOINT*>& list, uint32_t at)
{
  uint32_t n = list.size;
  const GRPPOINT& p = *list.data[at];
  uint32_t next = (at + 1) % n, previous = (n + at - 1) % n;
  const GRPPOINT& s = *list.data[next];
  const GRPPOINT& r = *list.data[previous];
  if (!IsConvexCorner(p, r, s))
    return false;
  EARTRIANGLE ear(p, s, r);
  for (uint32_t i = 0; i < n; i++)
    if (i != next && i != previous && ear.Blocks(*list.data[i]))
      return false;
  return true;
}

// A face refused stops the clipping: false, the list as it was left.
bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEars(KVECTOR<GRPPOINT*>& list, KVECTOR<GRPFACE*>* faces)
{
  if (!builder)
    return false;
  EARLIST ears(CopiesOf(list));
  bool whole = ClipInto(ears, faces, FACEMAKING{normal.z > 0.0f, depthOffset},
                        [&list](int32_t corner) { delete list.data[corner]; });
  std::vector<GRPPOINT*> left;
  for (int32_t i : ears.Left())
    left.push_back(list.data[i]);
  list.size = 0;
  for (GRPPOINT* point : left)
    list.Add(point);
  return whole;
}

bool GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR::ClipEarPositions(const KVECTOR<GRPPOINT*>& list,
                                                                   std::vector<uint32_t>& triangles)
{
  EARLIST ears(CopiesOf(list));
  return ClipAll(ears, [&](int32_t ear, int32_t previous, int32_t next) {
    if (!IsFlat(ears.At(ear), ears.At(previous), ears.At(next)))
      triangles.insert(triangles.end(), {(uint32_t)previous, (uint32_t)ear, (uint32_t)next});
    return true;
  });
}
