/*
 * Turns a camera's position, direction and lens values into eight corners and six planes, and
 * tests points against the planes. SetPerspective has to run before Build, which reads the
 * distances and half sizes it stores; UpdateFromCamera calls them in that order. TestPoint reads
 * only the planes, so new lens values take effect there after the next Build.
 */
#include "graphics/grpfrustum.h"

#include <cmath>

#include "graphics/grpcamera.h"

void GRPFRUSTUM::SetPerspective(float fov, float aspectRatio, float nearPlane, float farPlane)
{
  fieldOfView = fov;
  aspect = aspectRatio;
  nearDistance = nearPlane;
  farDistance = farPlane;
  // Degrees to radians, then halved. A field of view of 90 gives tan 45 = 1: at near distance 2
  // the half height is 2, and with aspect 1.5 the half width is 3.
  tangent = (float)tan(fov * 3.141592653589793 / 180.0 * 0.5);
  nearHalfHeight = tangent * nearDistance;
  nearHalfWidth = nearHalfHeight * aspect;
  farHalfHeight = tangent * farDistance;
  farHalfWidth = farHalfHeight * aspect;
}

void GRPFRUSTUM::UpdateFromCamera(GRPCAMERA* camera)
{
  if (!camera)
    return;
  GRPVIEWPORT* viewport = camera->GetViewport();
  SetPerspective(camera->GetFieldOfView(), viewport->GetAspect(), camera->GetNearPlane(),
                 camera->GetFarPlane());
  Build(camera->GetEye(), camera->GetLookPoint(), camera->GetWorldUp());
}

void GRPFRUSTUM::Build(const GRPVECTOR& eye, const GRPVECTOR& look, const GRPVECTOR& up)
{
  // This axis points from the look point back to the eye, which is why the plane centres are found
  // by subtracting it. The eye must differ from the look point, and up must not be parallel to the
  // view, or the axes have no direction.
  GRPVECTOR zAxis = eye - look;
  zAxis.Normalize();
  GRPVECTOR xAxis = GRPVECTOR::CrossProduct(up, zAxis);
  xAxis.Normalize();
  // Needs no normalising: the cross product of two perpendicular unit vectors has length 1.
  GRPVECTOR yAxis = GRPVECTOR::CrossProduct(zAxis, xAxis);

  GRPVECTOR nc = eye - zAxis * nearDistance;
  GRPVECTOR fc = eye - zAxis * farDistance;
  GRPVECTOR ny = yAxis * nearHalfHeight, nx = xAxis * nearHalfWidth;
  GRPVECTOR fy = yAxis * farHalfHeight, fx = xAxis * farHalfWidth;

  corners[NEAR_TOP_LEFT] = nc + ny - nx;
  corners[NEAR_TOP_RIGHT] = nc + ny + nx;
  corners[NEAR_BOTTOM_LEFT] = nc - ny - nx;
  corners[NEAR_BOTTOM_RIGHT] = nc - ny + nx;
  corners[FAR_TOP_LEFT] = fc + fy - fx;
  corners[FAR_TOP_RIGHT] = fc + fy + fx;
  corners[FAR_BOTTOM_LEFT] = fc - fy - fx;
  corners[FAR_BOTTOM_RIGHT] = fc - fy + fx;

  const GRPVECTOR* c = corners;
  // The order of the three points decides which way a plane faces. TestPoint takes a negative
  // distance as outside, so reordering them would turn the test around.
  planes[PLANE_NEAR].SetPoints(c[NEAR_TOP_LEFT], c[NEAR_TOP_RIGHT], c[NEAR_BOTTOM_RIGHT]);
  planes[PLANE_TOP].SetPoints(c[NEAR_TOP_RIGHT], c[NEAR_TOP_LEFT], c[FAR_TOP_LEFT]);
  planes[PLANE_BOTTOM].SetPoints(c[NEAR_BOTTOM_LEFT], c[NEAR_BOTTOM_RIGHT], c[FAR_BOTTOM_RIGHT]);
  planes[PLANE_LEFT].SetPoints(c[NEAR_TOP_LEFT], c[NEAR_BOTTOM_LEFT], c[FAR_BOTTOM_LEFT]);
  planes[PLANE_RIGHT].SetPoints(c[NEAR_BOTTOM_RIGHT], c[NEAR_TOP_RIGHT], c[FAR_BOTTOM_RIGHT]);
  planes[PLANE_FAR].SetPoints(c[FAR_TOP_RIGHT], c[FAR_TOP_LEFT], c[FAR_BOTTOM_LEFT]);
}

int GRPFRUSTUM::TestPoint(float x, float y, float z, float w) const
{
  static const int order[6] = {PLANE_NEAR, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM};
  GRPVECTOR p(x, y, z, w);
  // The first plane with the point behind it settles the answer; a point exactly on a plane counts
  // as inside.
  for (int i : order)
    if (planes[i].Distance(p) < 0.0f)
      return GRPFRUSTUM_OUTSIDE;
  return GRPFRUSTUM_INSIDE;
}

void GRPFRUSTUM::NormalizePlane(double& a, double& b, double& c, double& d)
{
  double length = sqrt(a * a + b * b + c * c);
  // Without a direction the values stay as they are instead of being divided by zero.
  if (length == 0.0)
    return;
  a /= length;
  b /= length;
  c /= length;
  // The offset is scaled too, so the plane stays where it was: (0, 3, 4, 10) becomes (0, 0.6, 0.8,
  // 2).
  d /= length;
}
