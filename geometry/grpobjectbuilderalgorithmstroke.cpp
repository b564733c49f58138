/*
 * Turns the first contour of a shape into a band of triangles, with optional back faces and side
 * walls. Build offsets the contour's edges to both sides, and the chosen join appends the
 * resulting points to one list kept as left, right pairs. AddBand and then AddWalls read that list
 * by position and give their faces copies of its points, so Build can delete the list at the end.
 * Corner numbers come from one running counter, and a failed allocation sets a shared flag on
 * which Build gives up the mesh.
 */
#include "geometry/grpobjectbuilderalgorithmstroke.h"

#include <cmath> // std::isnan, sqrtf
#include <new>   // std::nothrow

#include "foundation/grpvector.h"
#include "geometry/grpshape.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

namespace
{
// Crossing of the lines p1p2 and p3p4: found = within p1p2's ranges,
// exists = the lines are not parallel.
struct CROSSING
{
  GRPPOINT point;
  bool found = false;
  bool exists = false;
};

CROSSING Cross(const GRPPOINT& p1, const GRPPOINT& p2, const GRPPOINT& p3, const GRPPOINT& p4)
{
  CROSSING c;
  // Preset so that a crossing outside p1p2's ranges, which returns false but writes the point, can
  // be told from parallel lines.
  c.point.x = NAN;
  c.found = GRPVECTOR::IntersectLines2D(&p1, &p2, &p3, &p4, &c.point);
  c.exists = c.found || !std::isnan(c.point.x);
  return c;
}

// Leaves z and the data word alone, so a band point that is moved keeps its lift and its number.
void MoveTo(GRPPOINT* p, const GRPPOINT& to)
{
  p->x = to.x;
  p->y = to.y;
}
} // namespace

GRPELEMENT* GRPOBJECTBUILDERALGORITHMSTROKE::CreateElement(GRPSHAPE* shape)
{
  return builder ? WrapMesh(Build(shape)) : nullptr;
}

void GRPOBJECTBUILDERALGORITHMSTROKE::Append(KVECTOR<GRPPOINT*>& band, const GRPPOINT& p)
{
  GRPPOINT* copy = new (std::nothrow) GRPPOINT(p.x, p.y, p.z);
  if (!copy)
  {
    refused = true;
    return;
  }
  // The copy gets a number of its own; whatever p carried is not taken over.
  GRPANCHORPOINT::SetIndex(*copy, next++);
  band.Add(copy);
}

// Each call uses up a number, so the order of the calls decides the numbering of the raised
// corners.
GRPPOINT GRPOBJECTBUILDERALGORITHMSTROKE::Raised(const GRPPOINT& p, float dz)
{
  GRPPOINT raised(p.x, p.y, p.z + dz);
  GRPANCHORPOINT::SetIndex(raised, next++);
  return raised;
}

GRPFACE* GRPOBJECTBUILDERALGORITHMSTROKE::NewFace(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
  {
    refused = true;
    return nullptr;
  }
  const GRPPOINT* corners[3] = {&a, &b, &c};
  for (int k = 0; k < 3; k++)
  {
    // Corners are fresh copies that carry the source's data word, so no face depends on the band's
    // points.
    GRPPOINT* corner = new (std::nothrow) GRPPOINT(corners[k]->x, corners[k]->y, corners[k]->z, corners[k]->data);
    refused = refused || !corner;
    face->AddVertex(corner);
    face->SetCornerIndex(k, GRPANCHORPOINT::IndexOf(*corners[k]));
  }
  return face;
}

void GRPOBJECTBUILDERALGORITHMSTROKE::SetTextureCoordinates(GRPFACE* face, const float u[3])
{
  for (int k = 0; k < 3; k++)
  {
    GRPPOINT* point = new (std::nothrow) GRPPOINT(u[k], 0.0f, 0.0f);
    refused = refused || !point;
    face->SetTextureCoordinate(k, point);
  }
}

// A mitre moves the previous end pair onto the crossings and adds one pair; a bevel keeps that
// pair and adds two. For a contour (0,0), (10,0), (10,10) with both widths 1, the crossings are
// (9,1) and (11,-1), about 2.83 apart: a threshold of 1 allows 4 and mitres, 0.5 allows 2 and
// bevels. Edges in one straight line have no crossing and take the bevel branch.
void GRPOBJECTBUILDERALGORITHMSTROKE::JoinMiter(KVECTOR<GRPPOINT*>& band, const GRPPOINT& a, const GRPPOINT& b,
                                                const GRPPOINT& c, const GRPPOINT& d)
{
  uint32_t m = band.size;
  if (m < 4)
    return; // points were refused: the stroke fails
  GRPPOINT* left0 = band.data[m - 4];
  GRPPOINT* right0 = band.data[m - 3];
  GRPPOINT* left1 = band.data[m - 2];
  GRPPOINT* right1 = band.data[m - 1];
  CROSSING l = Cross(a, c, *left0, *left1);
  CROSSING r = Cross(b, d, *right0, *right1);
  // The mitre limit: the crossings at most four thresholds apart (none for
  // a threshold of 0).
  float dx = l.point.x - r.point.x, dy = l.point.y - r.point.y;
  bool withinLimit = miterThreshold <= 0.0f || sqrtf(dx * dx + dy * dy) <= 4.0f * miterThreshold;
  if (l.exists && r.exists && withinLimit)
  {
    MoveTo(left1, l.point);
    MoveTo(right1, r.point);
  }
  else
  {
    Append(band, a);
    Append(band, b);
  }
  Append(band, c);
  Append(band, d);
}

void GRPOBJECTBUILDERALGORITHMSTROKE::JoinClipped(KVECTOR<GRPPOINT*>& band, GRPPOINT& a, GRPPOINT& b, GRPPOINT& c,
                                                  GRPPOINT& d)
{
  uint32_t m = band.size;
  if (m < 4)
    return;
  GRPPOINT* left0 = band.data[m - 4];
  GRPPOINT* right0 = band.data[m - 3];
  GRPPOINT* left1 = band.data[m - 2];
  GRPPOINT* right1 = band.data[m - 1];
  CROSSING r1 = Cross(*right0, *right1, b, d);
  CROSSING r2 = Cross(*left0, *left1, b, d);
  CROSSING r3 = Cross(*right0, *right1, a, b);
  if (r1.found)
  {
    // The new edge is dropped with the band untouched, so the next edge is joined against these
    // same four points.
    if (r2.found && r3.found)
      return;
    if (!r2.found)
      MoveTo(right1, r1.point);
  }
  else if (!r2.found && !r3.found && r1.exists)
    MoveTo(&c, r1.point);
  Append(band, c);
  Append(band, d);
}

void GRPOBJECTBUILDERALGORITHMSTROKE::AddBand(KVECTOR<GRPFACE*>* faces, const KVECTOR<GRPPOINT*>& band)
{
  uint32_t m = band.size;
  // Written as a sum because m is unsigned: an empty band makes no pass, where m - 2 would wrap.
  for (uint32_t j = 0; j + 2 <= m; j += 2)
  {
    const GRPPOINT& p0 = *band.data[j];
    const GRPPOINT& p1 = *band.data[j + 1];
    // The remainder closes the band: with 6 points the last pass, j = 4, joins points 4 and 5 to 0
    // and 1.
    const GRPPOINT& p2 = *band.data[(j + 2) % m];
    const GRPPOINT& p3 = *band.data[(j + 3) % m];
    // Left points carry u = 1, right points u = 0.
    GRPFACE* first = NewFace(p0, p1, p2);
    if (first)
    {
      first->SetNormal(GRPVECTOR(0.0f, 0.0f, 1.0f));
      const float u[3] = {1.0f, 0.0f, 1.0f};
      SetTextureCoordinates(first, u);
      faces->Add(first);
    }
    if (backFaces != 0.0f)
    {
      // Back triangles list their corners in the opposite turn to the front ones, to match the -z
      // normal.
      GRPPOINT q0 = Raised(p0, wallHeight), q2 = Raised(p2, wallHeight), q1 = Raised(p1, wallHeight);
      GRPFACE* back = NewFace(q0, q2, q1);
      if (back)
      {
        back->SetNormal(GRPVECTOR(0.0f, 0.0f, -1.0f));
        faces->Add(back);
      }
    }
    GRPFACE* second = NewFace(p1, p3, p2);
    if (second)
    {
      second->SetNormal(GRPVECTOR(0.0f, 0.0f, 1.0f));
      const float u[3] = {0.0f, 0.0f, 1.0f};
      SetTextureCoordinates(second, u);
      faces->Add(second);
    }
    if (backFaces != 0.0f)
    {
      GRPPOINT q1 = Raised(p1, wallHeight), q2 = Raised(p2, wallHeight), q3 = Raised(p3, wallHeight);
      GRPFACE* back = NewFace(q1, q2, q3);
      if (back)
      {
        back->SetNormal(GRPVECTOR(0.0f, 0.0f, -1.0f));
        faces->Add(back);
      }
    }
  }
}

void GRPOBJECTBUILDERALGORITHMSTROKE::AddWalls(KVECTOR<GRPFACE*>* faces, const KVECTOR<GRPPOINT*>& band,
                                               uint32_t records)
{
  float h = wallHeight;
  // Walls follow the band pairs that exist: a band shortened by dropped
  // edges has fewer than two points per record.
  for (uint32_t b = 1; b < records && 2 * b + 1 < band.size; b++)
  {
    const GRPPOINT& q0 = *band.data[2 * b - 2];
    const GRPPOINT& q1 = *band.data[2 * b - 1];
    const GRPPOINT& q2 = *band.data[2 * b];
    const GRPPOINT& q3 = *band.data[2 * b + 1];
    GRPPOINT q0r = Raised(q0, h), q2r = Raised(q2, h);
    // Left points already contain the lift and right ones do not, so adding it here brings both
    // wall tops level: with lift 1 and height 5 over z = 0, the left wall runs from 1 to 6 and the
    // right from 0 to 6.
    GRPPOINT q1r = Raised(q1, h + lift), q3r = Raised(q3, h + lift);
    GRPFACE* walls[4] = {NewFace(q0, q2, q0r), NewFace(q2, q2r, q0r), NewFace(q1, q1r, q3),
                         NewFace(q3, q1r, q3r)};
    // Entries w and w + 1 are the two halves of one wall quad, so the normal is computed once and
    // shared.
    for (int w = 0; w < 4; w += 2)
    {
      if (walls[w])
        walls[w]->ComputeNormal();
      if (walls[w] && walls[w + 1])
        walls[w + 1]->SetNormal(walls[w]->GetNormal());
    }
    for (GRPFACE* wall : walls)
      if (wall)
        faces->Add(wall);
  }
}

// A request refused anywhere fails the whole stroke: null, and WasRefused.
GRPMESH* GRPOBJECTBUILDERALGORITHMSTROKE::Build(GRPSHAPE* shape)
{
  refused = false;
  GRPMESH* mesh = NewMesh();
  if (!mesh)
  {
    refused = true;
    return nullptr;
  }
  // A null or empty shape, or a contour of fewer than two records, yields a mesh without faces,
  // not null.
  GRPSPLINE* contour = shape && shape->size ? shape->data[0] : nullptr;
  uint32_t n = contour ? contour->GetCount() : 0;
  // Widened to 64 bits so that a large factor cannot overflow before the range check. With factor
  // 1, 5 records give 10, which is the number of front triangles under the plain join: 5 pairs,
  // two triangles each.
  int64_t reserve = (int64_t)capacityFactor * n * 2;
  if (reserve > 0 && reserve < (1 << 24))
    mesh->GetFaces()->Resize((uint32_t)reserve);
  next = 0;
  KVECTOR<GRPPOINT*> band;
  for (uint32_t i = 1; i < n; i++)
  {
    const GRPPOINT& p0 = contour->Get(i - 1)->point;
    const GRPPOINT& p1 = contour->Get(i)->point;
    GRPVECTOR v(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
    v.Normalize();
    // The direction turned a quarter to the left in x and y. Its length is taken in three
    // dimensions, so a climbing edge is offset by less: for (3,0,4), my is 0.6.
    float mx = -v.y, my = v.x;
    GRPPOINT a(p0.x + mx * leftWidth, p0.y + my * leftWidth, p0.z + lift);
    GRPPOINT b(p0.x - mx * rightWidth, p0.y - my * rightWidth, p0.z);
    GRPPOINT c(p1.x + mx * leftWidth, p1.y + my * leftWidth, p1.z + lift);
    GRPPOINT d(p1.x - mx * rightWidth, p1.y - my * rightWidth, p1.z);
    // The first edge supplies both of its pairs, since the mitre and clipped joins need a previous
    // edge in the last four points.
    if (i == 1)
    {
      Append(band, a);
      Append(band, b);
      Append(band, c);
      Append(band, d);
      continue;
    }
    switch (joinMode)
    {
    // The previous end pair also serves as this edge's start; a and b are not used.
    case GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_PLAIN:
      Append(band, c);
      Append(band, d);
      break;
    case GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_MITER:
      JoinMiter(band, a, b, c, d);
      break;
    case GRPOBJECTBUILDERALGORITHMSTROKE_JOIN_CLIPPED:
      JoinClipped(band, a, b, c, d);
      break;
    default:
      break;
    }
  }
  // After a refused point the list may lack an entry, which would shift the left, right pairing
  // that AddBand relies on.
  if (!refused)
    AddBand(mesh->GetFaces(), band);
  if (wallHeight != 0.0f && !refused)
    AddWalls(mesh->GetFaces(), band, n);
  for (uint32_t i = 0; i < band.size; i++)
    delete band.data[i];
  if (refused)
  {
    delete mesh;
    return nullptr;
  }
  return mesh;
}
