/*
 * Binds five name look-ups to the lists of a target, limited to the entries present when Take
 * runs. Take must therefore come before the load adds anything to those lists. Two of the look-ups
 * follow the same element list, one by the elements' own names and one by their nodes' names.
 */
#include "import/fbxheld.h"

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

FBXHELD::FBXHELD()
  : nodes(nullptr, GRPLISTNAMES<GRPNODE>::OwnName)
  , cameras(nullptr, GRPLISTNAMES<GRPCAMERA>::OwnName)
  , lights(nullptr, GRPLISTNAMES<GRPLIGHT>::OwnName)
  , elements(nullptr, GRPLISTNAMES<GRPELEMENT>::OwnName, GRPLISTNAMES<GRPELEMENT>::OLDEST)
  , elementNodes(nullptr, GRPOBJECT::ElementNodeName, GRPLISTNAMES<GRPELEMENT>::OLDEST)
{
}

namespace
{
// The list's entries held now, and none without a target.
template <typename T>
void Hold(GRPLISTNAMES<T>& names, KVECTOR<T*>* list)
{
  // The size is read at this moment: with 3 nodes held, a fourth added later lies beyond the
  // count.
  names.Follow(list, list ? list->size : 0);
}
} // namespace

void FBXHELD::Take(GRPOBJECT* target)
{
  Hold(nodes, target ? target->GetNodes() : nullptr);
  Hold(cameras, target ? target->GetCameras() : nullptr);
  Hold(lights, target ? target->GetLights() : nullptr);
  Hold(elements, target ? target->GetElements() : nullptr);
  Hold(elementNodes, target ? target->GetElements() : nullptr);
}
