#ifndef MOPRA_GRAPHICS_GRPDRAWENTRY_H
#define MOPRA_GRAPHICS_GRPDRAWENTRY_H

class GRPMESH;
class GRPPASSDRAWLIST;

// A draw list's entry for an element, chained with the entries (of every
// list) of the elements drawn with the same mesh: a change of the mesh's
// buffers reaches only the lists that hold those elements. It is chained
// with the element's other entries (of every list) as well, so that a list
// finds an element's entries from the element, without a look-up.
struct GRPDRAWENTRY
{
  GRPPASSDRAWLIST* list = nullptr;
  GRPMESH* mesh = nullptr; // the mesh whose chain it is in
  GRPDRAWENTRY* previousOfMesh = nullptr;
  GRPDRAWENTRY* nextOfMesh = nullptr;
  GRPDRAWENTRY* previousOfElement = nullptr;
  GRPDRAWENTRY* nextOfElement = nullptr;
};

#endif
