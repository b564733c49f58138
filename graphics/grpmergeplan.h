#ifndef MOPRA_GRAPHICS_GRPMERGEPLAN_H
#define MOPRA_GRAPHICS_GRPMERGEPLAN_H

#include <cstdint>
#include <memory> // unique_ptr

#include "foundation/grpvector.h"
#include "foundation/kvector.h"

class GRPELEMENT;
class GRPMESH;

// How the elements of a list go into one merged mesh. Each element's node
// position is baked into its vertices first (GRPELEMENT::BakeTranslation);
// a mesh the element shares (a font's glyph in a text) is moved as it is
// copied into the merged arrays instead of being copied on its own, moved
// and freed, unless the list bakes that mesh in place too. An element listed
// more than once is baked as before at each place.
class GRPMERGEPLAN
{
public:
  // False when memory is refused.
  bool Make(const KVECTOR<GRPELEMENT*>& elements);
  // The positions baked (or taken), the last element first; false at a null
  // element or one that cannot be baked.
  bool BakePositions(const KVECTOR<GRPELEMENT*>& elements);
  // A merge given up: the positions taken (not baked) are put back, with
  // the scales they had.
  void PutBackTaken(const KVECTOR<GRPELEMENT*>& elements) const;
  // The vertex records of the mesh of the element at that place, copied to
  // the array and moved as planned.
  void CopyVertices(uint32_t place, GRPMESH* mesh, float* to) const;
  // True when the element at that place is listed at an earlier one too.
  bool ListedEarlier(uint32_t place) const { return entries[place].earlier; }

private:
  struct ENTRY
  {
    GRPVECTOR offset;
    GRPVECTOR scale;
    bool repeated = false; // listed at another place too
    bool earlier = false;  // at an earlier one
    bool moveOnCopy = false;
    bool taken = false; // its position taken, to be put back if given up
  };
  std::unique_ptr<ENTRY[]> entries;

  bool MarkRepeated(const KVECTOR<GRPELEMENT*>& elements);
  bool PlanMoves(const KVECTOR<GRPELEMENT*>& elements);
};

#endif
