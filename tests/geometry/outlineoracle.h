/*
 * Turns shapes into plain point rings, fills those rings with GLU and sums the filled area, and
 * builds shapes from font glyphs to feed the same path. RingsOf copies a shape's points,
 * GluTriangles runs them through the tessellator, and its callbacks gather the triangles in a
 * GLUSINK passed along as user data. EvenOddArea adds up what comes back. The glyph functions
 * return a new shape that the caller must delete.
 */
#ifndef MOPRA_TESTS_GEOMETRY_OUTLINEORACLE_H
#define MOPRA_TESTS_GEOMETRY_OUTLINEORACLE_H

// Shared by the triangulation tests and the benchmark: glyph outlines read
// with stb_truetype as the engine's glyph reader writes them, and GLU's
// tessellator as an independent filler.
#include <GL/glu.h>
#include <stb/stb_truetype.h>

#include <cmath> // fabs
#include <cstdio>
#include <vector>

#include "geometry/grpshape.h"

namespace OUTLINEORACLE
{
typedef std::vector<double> RING; // x, y pairs, closed by repetition
struct TRI
{
  double x[3], y[3];
};

// Every stored point becomes a corner whatever its type, so a curve's control point would count as
// one too: shapes with curves need flattening first.
inline std::vector<RING> RingsOf(const GRPSHAPE* shape)
{
  std::vector<RING> rings;
  for (uint32_t s = 0; s < shape->size; s++)
  {
    RING r;
    for (uint32_t i = 0; i < shape->data[s]->GetCount(); i++)
    {
      r.push_back(shape->data[s]->Get(i)->point.x);
      r.push_back(shape->data[s]->Get(i)->point.y);
    }
    rings.push_back(r);
  }
  return rings;
}

//--- GLU's tessellator (odd winding unless another rule is given)
struct GLUSINK
{
  // Between callbacks corner holds the x, y values of an unfinished triangle, fewer than six;
  // extra owns the points GluCombine allocates.
  std::vector<TRI> tris;
  std::vector<double> corner;
  std::vector<double*> extra;
};

inline void GLAPIENTRY GluVertex(void* data, void* user)
{
  GLUSINK* sink = (GLUSINK*)user;
  const double* p = (const double*)data;
  sink->corner.push_back(p[0]);
  sink->corner.push_back(p[1]);
  if (sink->corner.size() == 6)
  {
    // The six values lie as x0 y0 x1 y1 x2 y2, so even places go to x and odd ones to y.
    TRI t = {{sink->corner[0], sink->corner[2], sink->corner[4]}, {sink->corner[1], sink->corner[3], sink->corner[5]}};
    sink->tris.push_back(t);
    sink->corner.clear();
  }
}

inline void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}

// GLU calls this where edges cross or points coincide. It keeps using the new point until the
// polygon ends, so the point is kept in the sink rather than freed here.
inline void GLAPIENTRY GluCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
{
  GLUSINK* sink = (GLUSINK*)user;
  double* p = new double[3]{coords[0], coords[1], coords[2]};
  sink->extra.push_back(p);
  *out = p;
}

inline std::vector<TRI> GluTriangles(const std::vector<RING>& rings, GLenum winding = GLU_TESS_WINDING_ODD)
{
  GLUSINK sink;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, (void(GLAPIENTRY*)())GluVertex);
  // An edge-flag callback makes GLU hand out plain triangles.
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, (void(GLAPIENTRY*)())GluEdgeFlag);
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, (void(GLAPIENTRY*)())GluCombine);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding);
  // The fixed normal makes GLU work in the xy plane instead of deriving a plane from the points.
  gluTessNormal(tess, 0, 0, 1);
  // GLU holds pointers into these coordinates until gluTessEndPolygon, so they must outlive the
  // contour loop.
  std::vector<std::vector<double>> storage;
  for (const RING& r : rings)
  {
    std::vector<double> points;
    // The repeated last point is left out.
    for (size_t i = 0; i + 3 < r.size(); i += 2)
      points.insert(points.end(), {r[i], r[i + 1], 0.0});
    storage.push_back(points);
  }
  gluTessBeginPolygon(tess, &sink);
  for (std::vector<double>& points : storage)
  {
    gluTessBeginContour(tess);
    for (size_t i = 0; i < points.size(); i += 3)
      gluTessVertex(tess, &points[i], &points[i]);
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  for (double* p : sink.extra)
    delete[] p;
  return sink.tris;
}

// Area filled by the rings under the even-odd rule.
inline double EvenOddArea(const std::vector<RING>& rings)
{
  double a = 0;
  // Taking each triangle's absolute area makes the sum independent of its winding.
  for (const TRI& t : GluTriangles(rings))
    a += fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) / 2;
  return a;
}

//--- glyphs through stb_truetype, as the glyph reader writes them (font
// units divided by unit)
inline GRPSHAPE* GlyphShapeOfIndex(const stbtt_fontinfo* font, int glyph, float unit = 1.0f)
{
  stbtt_vertex* v = nullptr;
  int n = stbtt_GetGlyphShape(font, glyph, &v);
  GRPSHAPE* shape = new GRPSHAPE();
  GRPSPLINE* contour = nullptr;
  float px = 0, py = 0;
  for (int i = 0; i < n; i++)
  {
    float x = (float)v[i].x / unit, y = (float)v[i].y / unit;
    switch (v[i].type)
    {
    case STBTT_vmove:
      contour = new GRPSPLINE();
      shape->AddSpline(contour);
      contour->AddPoint2D(GRPANCHORPOINT_LINE, x, y);
      break;
    case STBTT_vline:
      contour->AddPoint2D(GRPANCHORPOINT_LINE, x, y);
      break;
    case STBTT_vcurve:
      // A curve is written as start, end, then control point. The start repeats the point before
      // it: a move to (0, 0) followed by a curve stores (0, 0) twice.
      contour->AddPoint2D(GRPANCHORPOINT_ANCHOR, px, py);
      contour->AddPoint2D(GRPANCHORPOINT_ANCHOR, x, y);
      contour->AddPoint2D(GRPANCHORPOINT_CONTROL, (float)v[i].cx / unit, (float)v[i].cy / unit);
      break;
    default:
      break;
    }
    px = x;
    py = y;
  }
  stbtt_FreeShape(font, v);
  return shape;
}

inline GRPSHAPE* GlyphShape(const stbtt_fontinfo* font, int codepoint)
{
  // A codepoint the font lacks gives index 0, so its missing-glyph shape comes back, not null.
  return GlyphShapeOfIndex(font, stbtt_FindGlyphIndex(font, codepoint));
}

// A file that cannot be opened gives the same empty result as an empty one.
inline std::vector<unsigned char> ReadFile(const char* path)
{
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path, "rb");
  if (!f)
    return bytes;
  unsigned char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(f);
  return bytes;
}
} // namespace OUTLINEORACLE

#endif
