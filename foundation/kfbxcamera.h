#ifndef MOPRA_FOUNDATION_KFBXCAMERA_H
#define MOPRA_FOUNDATION_KFBXCAMERA_H

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"

// Where an FBX camera looks, from its node's world matrix (the whole of
// it, post-rotation included): from the node's origin down its +X, with
// the node's +Y up.
class KFBXCAMERA
{
public:
  // The eye, the point one node unit ahead of it and the up direction.
  static void View(const GRPMATRIX& world, GRPVECTOR& eye, GRPVECTOR& ahead, GRPVECTOR& up);
};

#endif
