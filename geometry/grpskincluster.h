#ifndef MOPRA_GEOMETRY_GRPSKINCLUSTER_H
#define MOPRA_GEOMETRY_GRPSKINCLUSTER_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpnamed.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "geometry/grpskin.h"

class GRPNODE;

const int GRPSKIN_CLUSTER_TYPE = 12;

// One bone influence of a skin: its bone (the first limb), the source
// vertex numbers it moves with their weights, and its bind matrices.
class GRPSKIN::CLUSTER : public virtual GRPNAMED
{
public:
  CLUSTER() { type = GRPSKIN_CLUSTER_TYPE; }

  // The limbs are scene nodes owned by the object, not by the cluster: a
  // LimbNode's, or any other model's a file links to the cluster (a
  // skeleton root, a Limb, a Null).
  bool AddLimb(GRPNODE* limb) { return limb ? limbs.Add(limb) : false; }
  KVECTOR<GRPNODE*>* GetLimbs() { return &limbs; }
  KMAP<uint32_t, double>* GetWeights() { return &weights; }
  GRPMATRIX* GetTransformMatrix() { return &transformMatrix; }
  GRPMATRIX* GetTransformLinkMatrix() { return &transformLinkMatrix; }

private:
  KVECTOR<GRPNODE*> limbs;
  KMAP<uint32_t, double> weights;
  GRPMATRIX transformMatrix;
  GRPMATRIX transformLinkMatrix;
};

#endif
