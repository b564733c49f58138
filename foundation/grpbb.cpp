#include "foundation/grpbb.h"

GRPBB::GRPBB(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
             float a10, float a11, float a12)
{
  // Field by field into the default corners: every contour has a box.
  min.x = a1;
  min.y = a2;
  max.x = a3;
  max.y = a4;
  max.z = 1.0f;
  size[3] = a5;
  extents[0] = a6;
  extents[1] = a7;
  extents[2] = a8;
  extents[5] = a11;
  extents[6] = a9;
  extents[7] = a10;
  extents[8] = a12;
}
