#ifndef MOPRA_GRAPHICS_GRPDRAWENTRY_H
#define MOPRA_GRAPHICS_GRPDRAWENTRY_H

class GRPMESH;
class GRPPASSDRAWLIST;

// A draw list's entry for an element, chained with the entries (of every
// list) of the elements drawn with the same mesh: a change of the mesh's
// buffers reaches only the lists that hold those elements.
struct GRPDRAWENTRY
{
  GRPPASSDRAWLIST* list = nullptr;
  GRPMESH* mesh = nullptr; // the mesh whose chain it is in
  GRPDRAWENTRY* previousOfMesh = nullptr;
  GRPDRAWENTRY* nextOfMesh = nullptr;
};

#endif
