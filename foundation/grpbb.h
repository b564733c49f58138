#ifndef MOPRA_FOUNDATION_GRPBB_H
#define MOPRA_FOUNDATION_GRPBB_H

#include <cstdint>

#include "foundation/grpaabb.h"

// The bounding box that elements, objects, meshes, splines and shapes own.
class GRPBB : public GRPAABB
{
public:
  uint32_t extra = 0;

  // min (a1, a2, 0), max (a3, a4, 1); size[3] = a5; e1..e3 = a6..a8;
  // e7, e8 = a9, a10; e6 = a11; e9 = a12. Elements build (-1, -1, 1, 1).
  GRPBB(float a1 = 0, float a2 = 0, float a3 = 0, float a4 = 0, float a5 = 0, float a6 = 0, float a7 = 0,
        float a8 = 0, float a9 = 0, float a10 = 0, float a11 = 0, float a12 = 0);
  GRPBB(const GRPBB& other) = default;
  GRPBB& operator=(const GRPBB& other) = default;
};

#endif
