#ifndef MOPRA_IMPORT_FBXANCESTRY_H
#define MOPRA_IMPORT_FBXANCESTRY_H

#include "foundation/kancestry.h"

class GRPNODE;

// The parent links of one FBX load, each refused when it would make a node
// its own ancestor (foundation/kancestry.h).
class FBXANCESTRY
{
public:
  // Hangs child on parent unless either is null, the link would loop or the
  // parent refuses; true when linked.
  bool Link(GRPNODE* child, GRPNODE* parent);
  // Forgets every node met (before a load's nodes may go).
  void Clear() { links.Clear(); }

private:
  // A node's parent; whether it has children is not known.
  struct TRAITS
  {
    static GRPNODE* Parent(GRPNODE* node);
    static bool HasChildren(GRPNODE*) { return true; }
  };
  KANCESTRY<GRPNODE, TRAITS> links;
};

#endif
