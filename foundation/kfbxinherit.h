#ifndef MOPRA_FOUNDATION_KFBXINHERIT_H
#define MOPRA_FOUNDATION_KFBXINHERIT_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"

// How an FBX model takes its parent's transform ("InheritType"). With the
// parent's world rotation Rp and scale Sp (the lengths of its axes) and the
// child's local matrix L = T x r x s:
//   0 RrSs: world = T' x Rp x r x Sp x s
//   1 RSrs: world = parent world x L
//   2 Rrs:  as RrSs with Sp divided by the parent's own local scale
// T' is the parent's world matrix applied to L's translation. A parent
// without non-uniform world scale (RrSs) or own scale (Rrs) gives the plain
// product.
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
  static void World(uint32_t type, const GRPMATRIX& parentWorld, const GRPVECTOR& parentScale,
                    const GRPMATRIX& local, GRPMATRIX& world);
};

#endif
