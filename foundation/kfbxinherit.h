#ifndef MOPRA_FOUNDATION_KFBXINHERIT_H
#define MOPRA_FOUNDATION_KFBXINHERIT_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"

// How an FBX model takes its parent's transform ("InheritType"). With the
// parent's world matrix Wp, its own (local) scale Sp and the child's local
// matrix L = T x r x s:
//   0 RrSs: world = Wp x T x Sp^-1 x r x Sp x s
//   1 RSrs: world = Wp x L
//   2 Rrs:  world = Wp x T x Sp^-1 x r x s
// The scale from above the parent stays in the axes of the node that has
// it; only the parent's own scale is taken out (Rrs) or kept along the
// child's axes (RrSs). But an RrSs parent carries the scales of the RrSs
// chain above it with its own (its world is a rotation times that whole
// scale, Wp's columns' lengths): an RrSs child keeps all of it along its
// axes, so such a chain never shears. A parent without scale gives the
// plain product.
class KFBXINHERIT
{
public:
  enum TYPE : uint32_t
  {
    RRSS = 0,
    RSRS = 1,
    RRS = 2,
  };

  // The child's world matrix; any other type is RSrs.
  static void World(uint32_t type, const GRPMATRIX& parentWorld, const GRPVECTOR& parentScale, uint32_t parentType,
                    const GRPMATRIX& local, GRPMATRIX& world);
};

#endif
