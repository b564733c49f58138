#ifndef MOPRA_ENTITY_MOPRASKIN_H
#define MOPRA_ENTITY_MOPRASKIN_H

#include <vector>

#include "foundation/grpmatrix.h"

namespace MOPRA
{
class ENTITY;

// The bone palette of a skinned part. First form: the palette is given as
// it is; uploading makes the owner's program current and sends at most 64
// matrices as "boneMatrices".
class SKIN
{
public:
  static const int MAX_BONES = 64;

  void CopyFrom(const SKIN& other);
  void Upload();

  ENTITY* GetEntity() const { return entity; }
  void SetEntity(ENTITY* owner) { entity = owner; }
  std::vector<GRPMATRIX>& GetPalette() { return palette; }

private:
  ENTITY* entity = nullptr;
  std::vector<GRPMATRIX> palette;
};
} // namespace MOPRA

#endif
