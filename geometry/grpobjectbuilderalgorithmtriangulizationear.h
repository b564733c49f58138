#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR_H

#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "geometry/grpobjectbuilderalgorithm.h"

class GRPFACE;

// Ear clipping of a clockwise contour (y up) whose holes are bridged in.
// Ears are chosen in a fixed order: the points of least x, greatest x,
// greatest y and least y, else the last ear in list order. Faces lie at
// z = depth offset + the point's z and face +z when the normal's z is
// positive, else -z. An outline with no ear left stays partly filled.
class GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR : public GRPOBJECTBUILDER::ALGORITHM
{
public:
  explicit GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR(GRPOBJECTBUILDER* builder = nullptr);
  ~GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR() override = default;

  GRPELEMENT* CreateElement(GRPSHAPE* shape) override;
  GRPMESH* Build(GRPSHAPE* shape) override;

  // Clips ears off the list (its points are consumed) into faces until two
  // points remain or no ear is left; false only without a builder.
  bool ClipEars(KVECTOR<GRPPOINT*>& list, KVECTOR<GRPFACE*>* faces);
  bool IsEar(const KVECTOR<GRPPOINT*>& list, const GRPPOINT* point);

  GRPVECTOR normal;
  float depthOffset = 0.0f;

private:
  bool IsEarAt(const KVECTOR<GRPPOINT*>& list, uint32_t at);
  GRPFACE* MakeFace(const GRPPOINT& p, const GRPPOINT& r, const GRPPOINT& s) const;
  bool Triangulate(GRPSHAPE* shape, GRPMESH* mesh);
};

#endif
