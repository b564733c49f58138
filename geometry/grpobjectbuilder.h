#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDER_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDER_H

#include <cstdint>

#include "foundation/grppoint.h"
#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "graphics/grpmesh.h" // GRPOBJECTBUILDER_PLANE

class GRPANCHORPOINT;
class GRPELEMENT;
class GRPFONTMANAGER;
class GRPOBJECT;
class GRPSHAPE;
class GRPSPLINE;
class KMUTEX;

// Name of the cached unit cube in the object library.
#define GRPOBJECTBUILDER_CUBE u"GRPOBJECTBUILDER::cube"

// Positions found by GRPOBJECTBUILDER::GetNeighbours.
struct GRPOBJECTBUILDER_NEIGHBOURS
{
  int32_t index = -1; // of the point, -1 when absent
  int32_t count = 0;
  int32_t next = 0;
  int32_t previous = 0;
  GRPPOINT* successor = nullptr;
  GRPPOINT* predecessor = nullptr;
};

// Indices of the extreme points of a point list (earliest on ties).
struct GRPOBJECTBUILDER_EXTREMES
{
  int32_t top = -1;    // greatest y
  int32_t left = -1;   // least x
  int32_t bottom = -1; // least y
  int32_t right = -1;  // greatest x
};

// The one procedural-geometry builder of the classic scene model: a
// process-wide singleton that owns the font registry and a mutex, and makes
// elements and meshes from fixed tables and from 2D outlines. The renderer
// makes it (GetInstance, Init) and releases it (DelInstance), which also
// releases the object library.
//
// Outlines are meshed one contour at a time by an ALGORITHM (ear clipping,
// extrusion, stroking); holes are bridged into their outer contours and
// curves flattened beforehand. BuildElement holds the mutex for a whole
// build; the other operations take no lock.
class GRPOBJECTBUILDER
{
public:
  class ALGORITHM;

  // Made on first call; null (with one line) when it cannot be made.
  static GRPOBJECTBUILDER* GetInstance();
  static void DelInstance();

  GRPOBJECTBUILDER();
  virtual ~GRPOBJECTBUILDER();
  GRPOBJECTBUILDER(const GRPOBJECTBUILDER&) = delete;
  GRPOBJECTBUILDER& operator=(const GRPOBJECTBUILDER&) = delete;

  // Takes a new mutex; makes the font registry when there is none.
  void Init();
  GRPFONTMANAGER* GetFontManager() const { return fontManager; }
  GRPFONTMANAGER* GetFontManagerCreate();
  KVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  KMUTEX* GetMutex() const { return mutex; }

  //--- meshing
  // A new element holding the algorithm's meshes of every contour, from the
  // last contour to the first; an empty mesh when the first contour is
  // empty; null when a mesh cannot be merged.
  GRPELEMENT* BuildElement(GRPSHAPE* shape, ALGORITHM* algorithm);
  // A closed solid from z = -depth to 0; reorients the caller's shape.
  GRPELEMENT* CreateSolidFromShape(GRPSHAPE* shape, float depth);

  //--- fixed geometry
  // A 2 x 2 plane through the origin (type: see GRPOBJECTBUILDER_PLANE),
  // with the opposite side when backSide is set; null when it cannot be made.
  GRPELEMENT* CreatePlane(int32_t type, bool backSide);
  // The unit cube, cached in the object library (which owns it).
  GRPMESH* CreateCube();
  GRPELEMENT* CreateQuad();
  void CheckVertices(GRPELEMENT* element);
  GRPELEMENT* CreateEmpty(int32_t a, int32_t b);

  //--- 2D predicates (x and y only)
  static float DistanceSquared2D(const GRPPOINT& a, const GRPPOINT& b);
  static bool IsPointOnSegment(const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& p);
  // Edges count as inside, corners do not. Writes the scratch vectors.
  bool IsPointInTriangle(const GRPPOINT& p, const GRPPOINT& a, const GRPPOINT& b, const GRPPOINT& c);
  // The list is cyclic.
  static GRPOBJECTBUILDER_NEIGHBOURS GetNeighbours(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point);
  static GRPOBJECTBUILDER_EXTREMES FindExtremes(const KVECTOR<GRPPOINT*>& list);
  // Any output may be null.
  static bool FindExtremes3D(const GRPSPLINE* contour, GRPANCHORPOINT** top, GRPANCHORPOINT** left,
                             GRPANCHORPOINT** bottom, GRPANCHORPOINT** right, GRPANCHORPOINT** front,
                             GRPANCHORPOINT** back);
  static bool IsFrontFacing(const GRPVECTOR& a, const GRPVECTOR& b, const GRPVECTOR& c);
  static GRPANCHORPOINT* FindNearestPoint(const GRPSPLINE* contour, const GRPANCHORPOINT* point, float* distance);
  static float GetNearestDistance(const GRPSPLINE* contour, const GRPANCHORPOINT* point, int32_t* index);
  static bool IsInsidePointList(const KVECTOR<GRPPOINT*>& list, float px, float py);
  static bool IsInsideContour(const GRPSPLINE* contour, float px, float py);
  static bool IsInsideContourStrict(const GRPSPLINE* contour, float px, float py);

  //--- flattening and hole bridging
  // Every contour flattened; malformed contours are left out. Null when a
  // contour's memory is refused (with the flattening's line).
  GRPSHAPE* FlattenShape(const GRPSHAPE* shape, int32_t steps);
  // Line points only; steps 0 takes the contour's own curve steps. Null
  // when a curve anchor lacks its two following records.
  GRPSPLINE* FlattenSpline(const GRPSPLINE* contour, int32_t steps);
  static GRPSPLINE* CreateQuadraticCurve(const GRPPOINT& start, const GRPPOINT& end, const GRPPOINT& control,
                                         int32_t steps);
  GRPSPLINE* TessellateCubic(const GRPSPLINE* contour, int samples);
  // The contour holding contour index as a hole, or -1 for an outer one.
  static int32_t FindParentContour(int32_t index, const GRPSHAPE* shape);
  // The hole point of the nearest pair; its outer point goes to outerPoint.
  static GRPANCHORPOINT* FindClosestPair(const GRPSPLINE* hole, const GRPSPLINE* outer,
                                         GRPANCHORPOINT** outerPoint);
  static const GRPSPLINE* FindClosestPairPosition(const GRPSPLINE* a, const GRPSPLINE* b, int32_t* position,
                                                  int32_t* flag);
  // A new shape whose outer contours each carry their holes; the source is
  // not changed. Null when a contour's memory is refused.
  GRPSHAPE* MergeHoles(const GRPSHAPE* shape);

  //--- rounded rectangles (mask bits: 1 y = y1, 2 x = x1, 4 x = x0, 8 y = y0)
  GRPSPLINE* CreateRoundedRectangleSpline(const GRPPOINT& minimum, const GRPPOINT& maximum, float radius,
                                          int32_t mask);
  GRPELEMENT* CreateRoundedRectangle(float w, float h, float radius, float su, float sv, float ou, float ov);
  GRPELEMENT* CreateRoundedRectangleBorder(float w, float h, float radius, float width, int32_t mask, float su,
                                           float sv, float ou, float ov);
  GRPELEMENT* CreateRoundedRectangleOutline(float w, float h, float radius, float width, int32_t mask);
  GRPELEMENT* CreateRectangle(float w, float h, float su, float sv, float ou, float ov);

  //--- outline primitives
  GRPSPLINE* CreateCircleSpline(const GRPPOINT& centre, float radius, int32_t steps);
  GRPSPLINE* CreateEllipseSpline(const GRPPOINT& centre, float radius, float aspect, int32_t steps);
  GRPSPLINE* CreateArcSpline(const GRPPOINT& centre, float radius, float start, float end, int32_t steps);
  GRPSPLINE* CreateLineSpline(const GRPPOINT& p1, const GRPPOINT& p2);
  GRPELEMENT* CreateEllipseElement(const GRPPOINT& centre, float radius, float aspect, int32_t count);
  GRPELEMENT* CreateCircleElement(const GRPPOINT& centre, float radius, int32_t count);
  GRPELEMENT* CreateElementFromArrays(int32_t count, const float* positions, const float* normals,
                                      const float* textureCoordinates);
  GRPELEMENT* CreateLineElement(const GRPPOINT& p1, const GRPPOINT& p2);
  GRPELEMENT* CreateQuadraticCurveElement(const GRPPOINT& start, const GRPPOINT& end, const GRPPOINT& control,
                                          int32_t count);
  GRPELEMENT* CreatePointElement();
  // One line-strip element per contour, added to the object on its root node.
  bool CreateShapeOutlines(GRPOBJECT* object, const GRPSHAPE* shape);
  GRPELEMENT* CreateShapeOutline(const GRPSHAPE* shape);

private:
  // FlattenSpline, saying whether a refused request cut it short.
  GRPSPLINE* Flatten(const GRPSPLINE* contour, int32_t steps, bool& refused);
  static void AppendLine(GRPSPLINE* contour, float x, float y);
  void ApplyTextureMapping(GRPELEMENT* element, float w, float h, float su, float sv, float ou, float ov);
  GRPELEMENT* StrokeRoundedRectangle(float w, float h, float radius, float width, int32_t mask);
  GRPELEMENT* MeshOutline(GRPSPLINE* contour, ALGORITHM* algorithm);
  GRPELEMENT* CreateOutlineElement(const GRPSPLINE* contour, const GRPAABB& bounds);
  static GRPELEMENT* CreateElementWithMesh();

  // Scratch vectors of IsPointInTriangle.
  GRPVECTOR scratch[3];
  GRPFONTMANAGER* fontManager = nullptr;
  KVECTOR<GRPELEMENT*> elements;
  KMUTEX* mutex = nullptr;
};

#endif
