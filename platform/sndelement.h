#ifndef MOPRA_PLATFORM_SNDELEMENT_H
#define MOPRA_PLATFORM_SNDELEMENT_H

#include "foundation/grpstring.h"

// A loaded sound, found by the name it was loaded under. The sound subsystem
// derives its elements from it and adds the rest of their state.
class SNDELEMENT
{
public:
  virtual ~SNDELEMENT() = default;
  virtual const GRPSTRING* GetName() { return &name; }
  // The element's own volume (1.0 full), combined with the master volume.
  virtual void SetVolume(float value) { volume = value; }
  virtual float GetVolume() { return volume; }

protected:
  GRPSTRING name;
  float volume = 1.0f;
};

#endif
