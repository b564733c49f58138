#ifndef MOPRA_ENTITY_MOPRAFRUSTUM_H
#define MOPRA_ENTITY_MOPRAFRUSTUM_H

#include <string>

#include "entity/mopraplane.h"
#include "foundation/grpmatrix.h"

namespace MOPRA
{
class CAMERA;

// Six planes whose normals point into the view volume of a camera.
class FRUSTUM
{
public:
  static const int LEFT = 0;
  static const int RIGHT = 1;
  static const int BOTTOM = 2;
  static const int TOP = 3;
  static const int FAR = 4;
  static const int NEAR = 5;

  // The camera's view matrix and the planes of its position and angles.
  void Update(CAMERA* camera);
  // Side 0-4; any other value gives the near plane.
  PLANE& GetPlane(int32_t side);
  // On or inside every plane.
  bool ContainsPoint(const GRPVECTOR& point);
  std::string ToString();
  // The mesh box record (min x, max x, min y, max y, min z, max z) placed
  // by the matrix, against the current camera's frustum: false when one
  // plane has the whole box outside.
  static bool ContainsBox(const float* box, const GRPMATRIX& placement);

private:
  GRPMATRIX matrix;
  // top, bottom, right, left, far, near
  PLANE planes[6];
};
} // namespace MOPRA

#endif
