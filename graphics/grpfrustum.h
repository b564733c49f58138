#ifndef MOPRA_GRAPHICS_GRPFRUSTUM_H
#define MOPRA_GRAPHICS_GRPFRUSTUM_H

#include "foundation/grpvector.h"
#include "graphics/grpplane.h"

class GRPCAMERA;

// Answers of the frustum tests.
enum GRPFRUSTUM_TEST
{
  GRPFRUSTUM_OUTSIDE = 0,
  GRPFRUSTUM_INSIDE = 2,
};

// View frustum of a camera: six planes whose normals point inwards, the
// eight corners and the precomputed half sizes of the near and far planes.
class GRPFRUSTUM
{
public:
  enum PLANE
  {
    PLANE_NEAR = 0,
    PLANE_FAR,
    PLANE_TOP,
    PLANE_LEFT,
    PLANE_BOTTOM,
    PLANE_RIGHT,
  };
  enum CORNER
  {
    NEAR_TOP_LEFT = 0,
    NEAR_TOP_RIGHT,
    NEAR_BOTTOM_LEFT,
    NEAR_BOTTOM_RIGHT,
    FAR_TOP_LEFT,
    FAR_TOP_RIGHT,
    FAR_BOTTOM_LEFT,
    FAR_BOTTOM_RIGHT,
  };

  GRPPLANE planes[6];
  GRPVECTOR corners[8];
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  float aspect = 0.0f;
  float fieldOfView = 0.0f; // degrees
  float tangent = 0.0f;     // tan of half the field of view
  float nearHalfWidth = 0.0f;
  float nearHalfHeight = 0.0f;
  float farHalfWidth = 0.0f;
  float farHalfHeight = 0.0f;

  // Near, far and field of view of the camera, aspect of its viewport, then
  // the planes from its last view update.
  void UpdateFromCamera(GRPCAMERA* camera);
  // Stores the four values and derives the half sizes; planes untouched.
  void SetPerspective(float fov, float aspectRatio, float nearPlane, float farPlane);
  void Build(const GRPVECTOR& eye, const GRPVECTOR& look, const GRPVECTOR& up);

  // Outside when the point is behind any plane (near, far, left, right, top,
  // bottom in that order), else inside.
  int TestPoint(float x, float y, float z, float w = 1.0f) const;
  // Boxes and spheres always count as inside.
  int TestBox(const void* box) const { return GRPFRUSTUM_INSIDE; }
  int TestSphere(const GRPVECTOR& centre, float radius) const { return GRPFRUSTUM_INSIDE; }

  // Divides the four values by the length of (a, b, c).
  static void NormalizePlane(double& a, double& b, double& c, double& d);
};

#endif
