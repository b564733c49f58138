#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR_H

#include <vector>

#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "geometry/grpobjectbuilderalgorithm.h"

class GRPFACE;

// Ear clipping of a clockwise contour (y up) whose holes are bridged in.
// Ears are chosen in a fixed order: the points of least x, greatest x,
// greatest y and least y, else the last ear in list order. A point inside
// an ear or on its boundary (to rounding of the coordinates) blocks it; one
// at a corner's position does not. Faces lie at
// z = depth offset + the point's z and face +z when the normal's z is
// positive, else -z. Build's faces come from the mesh's blocks and borrow
// their points: one per contour point (at its depth) and one normal, shared
// by every face. An outline with no ear left stays partly filled. A
// refused memory request fails the whole contour (Build answers null and
// WasRefused).
class GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR : public GRPOBJECTBUILDER::ALGORITHM
{
public:
  explicit GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* builder = nullptr);
  ~GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR() override = default;

  GRPELEMENT* CreateElement(GRPSHAPE* shape) override;
  GRPMESH* Build(GRPSHAPE* shape) override;

  // Clips ears off the list (its points are consumed) into faces until two
  // points remain or no ear is left; false without a builder or when a face
  // is refused (the faces made stay in faces, the points left in the list).
  bool ClipEars(KVECTOR<GRPPOINT*>& list, KVECTOR<GRPFACE*>* faces);
  bool IsEar(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point);
  // The same ears of a list without a builder, each as the list positions
  // of its predecessor, corner and successor; an ear whose corner stands at
  // the position of its predecessor or successor gives none. The list is
  // not changed. False when no ear was left before the list was used up.
  static bool ClipEarPositions(const KVECTOR<GRPPOINT*>& list, std::vector<uint32_t>& triangles);

  GRPVECTOR normal;
  float depthOffset = 0.0f;

private:
  bool IsEarAt(const KVECTOR<GRPPOINT*>& list, uint32_t at);
  bool Triangulate(GRPSHAPE* shape, GRPMESH* mesh);
};

#endif
