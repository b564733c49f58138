/*
 * Builds the six planes of a camera's view volume and tests points and boxes against them. The
 * normals point inward, so a negative distance means outside. ContainsBox reads the current
 * camera's own frustum, which must have been updated for the camera's present position and angles.
 */
#include "entity/moprafrustum.h"

#include <cmath>

#include "entity/mopracamera.h"

namespace MOPRA
{
namespace
{
// Storage index of each side number (left, right, bottom, top, far, near).
const int SLOT[6] = {3, 2, 1, 0, 4, 5};
} // namespace

void FRUSTUM::Update(CAMERA* camera)
{
  if (!camera)
    return;
  matrix = camera->GetViewMatrix();
  const GRPVECTOR& position = camera->GetPosition();
  const GRPVECTOR& front = camera->GetFront();
  const GRPVECTOR& right = camera->GetRight();
  const GRPVECTOR& up = camera->GetUp();
  const float far = camera->GetFar();
  // Half the height of the far plane, from the zoom as a full vertical angle in degrees. A zoom of
  // 90 and a far distance of 100 give tan(45) * 100 = 100.
  const float hh = (float)std::tan(camera->GetZoom() * 0.5 * 0.017453292519943295) * far;
  const float hw = hh * camera->GetAspect();
  const GRPVECTOR fc = front * far;
  // Each side plane passes through the camera position and holds one edge ray of the volume. The
  // order of the factors sets the normal's direction; swapping them would turn inside into
  // outside.
  planes[SLOT[LEFT]] = PLANE(position, GRPVECTOR::CrossProduct(up, fc + right * hw));
  planes[SLOT[RIGHT]] = PLANE(position, GRPVECTOR::CrossProduct(fc - right * hw, up));
  planes[SLOT[BOTTOM]] = PLANE(position, GRPVECTOR::CrossProduct(fc + up * hh, right));
  planes[SLOT[TOP]] = PLANE(position, GRPVECTOR::CrossProduct(right, fc - up * hh));
  // The far normal is reversed to face back to the camera, while the near one looks along the
  // front, so both point into the volume.
  planes[SLOT[FAR]] = PLANE(position + front * far, front * -1.0f);
  planes[SLOT[NEAR]] = PLANE(position + front * camera->GetNear(), front);
}

PLANE& FRUSTUM::GetPlane(int32_t side)
{
  return planes[SLOT[(side >= 0 && side <= 4) ? side : NEAR]];
}

bool FRUSTUM::ContainsPoint(const GRPVECTOR& point)
{
  // A point exactly on a plane has distance 0 and counts as inside.
  for (const PLANE& plane : planes)
    if (plane.Distance(point) < 0.0f)
      return false;
  return true;
}

bool FRUSTUM::ContainsBox(const float* box, const GRPMATRIX& placement)
{
  CAMERA* camera = CAMERA::GetCurrent();
  // Without a camera or a box nothing can be ruled out, so the answer is true.
  if (!camera || !box)
    return true;
  // Centre and half sizes in the box's own space, then placed.
  const float local[3] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2};
  const float half[3] = {box[1] - local[0], box[3] - local[1], box[5] - local[2]};
  const GRPVECTOR c = placement.Transform(local[0], local[1], local[2], 1.0f);
  // Half sizes of the world-aligned box around the placed one. Absolute values keep turned axes
  // from cancelling: half sizes (1, 1, 0) turned 45 degrees about z reach 1.41 along x.
  float extent[3] = {0, 0, 0};
  for (int axis = 0; axis < 3; axis++)
    for (int world = 0; world < 3; world++)
      extent[world] += std::fabs(placement.m[4 * axis + world] * half[axis]);
  FRUSTUM* frustum = camera->GetFrustum();
  for (const PLANE& plane : frustum->planes)
  {
    const GRPVECTOR& n = plane.normal;
    // How far the box extends along the normal. With a reach of 2, a centre at distance -3 is
    // wholly outside, while one at -1.5 still crosses the plane. A box near a corner can be
    // outside the volume and still pass, since no single plane excludes it.
    const float reach = std::fabs(n.x) * extent[0] + std::fabs(n.y) * extent[1] + std::fabs(n.z) * extent[2];
    if (plane.Distance(c) < -reach)
      return false;
  }
  return true;
}

std::string FRUSTUM::ToString()
{
  // The labels follow the storage order of the planes, not the side numbers.
  static const char* const labels[6] = {"\ntop\t    : ", "\nbottom  : ", "\nright   : ",
                                        "\nleft    : ", "\nfar     : ", "\nnear    : "};
  std::string text;
  for (int i = 0; i < 6; i++)
    text += labels[i] + planes[i].ToString();
  return text;
}
} // namespace MOPRA
