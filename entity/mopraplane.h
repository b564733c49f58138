#ifndef MOPRA_ENTITY_MOPRAPLANE_H
#define MOPRA_ENTITY_MOPRAPLANE_H

#include <string>

#include "foundation/grpvector.h"

namespace MOPRA
{
// dot(normal, p) = distance for the points p of the plane; the normal is a
// unit vector and positive distances lie on its side.
class PLANE
{
public:
  PLANE() = default;
  // Through the point, with the normal normalised.
  PLANE(const GRPVECTOR& point, const GRPVECTOR& normal);

  float Distance(const GRPVECTOR& point) const;
  std::string ToString() const;

  GRPVECTOR normal = GRPVECTOR(0, 1, 0);
  float distance = 0.0f;
};
} // namespace MOPRA

#endif
