#ifndef MOPRA_ENTITY_MOPRAANIMATIONCLIP_H
#define MOPRA_ENTITY_MOPRAANIMATIONCLIP_H

#include <cstdint>

#include "foundation/kvector.h"

namespace MOPRA
{
namespace ANIMATION
{
class CHANNEL;
class CURVE;

// One animation: its curves and channels, owned.
class CLIP
{
public:
  CLIP() = default;
  CLIP(const CLIP&) = delete;
  CLIP& operator=(const CLIP&) = delete;
  virtual ~CLIP();

  int32_t GetID() const { return id; }
  void SetID(int32_t value) { id = value; }
  KVECTOR<CURVE*>* GetCurves() { return &curves; }
  KVECTOR<CHANNEL*>* GetChannels() { return &channels; }

private:
  int32_t id = 0;
  KVECTOR<CURVE*> curves;
  KVECTOR<CHANNEL*> channels;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
