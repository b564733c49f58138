#ifndef MOPRA_SCENEXML_AITRANSITION_H
#define MOPRA_SCENEXML_AITRANSITION_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

namespace AI
{
// The ids a state (or overlay) may change to and the ids whose requests it drops.
class TRANSITION : public GRPSUBJECT, public virtual GRPNAMED
{
public:
  TRANSITION() = default;
  ~TRANSITION() override = default;

  bool Accepts(uint32_t id) const { return accepted.Find(id) >= 0; }
  bool Rejects(uint32_t id) const { return rejected.Find(id) >= 0; }
  KVECTOR<uint32_t>* GetAccepted() { return &accepted; }
  KVECTOR<uint32_t>* GetRejected() { return &rejected; }

protected:
  KVECTOR<uint32_t> accepted;
  KVECTOR<uint32_t> rejected;
};
} // namespace AI

#endif
