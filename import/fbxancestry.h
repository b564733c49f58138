#ifndef MOPRA_IMPORT_FBXANCESTRY_H
#define MOPRA_IMPORT_FBXANCESTRY_H

#include <vector>

#include "foundation/kflatmap.h"

class GRPNODE;

// The parent links of one FBX load, each refused when it would make a node
// its own ancestor. A node without a parent tops its tree, so the link
// loops exactly when the new parent is in that tree: the trees of the nodes
// met are kept as sets joined at each link (near constant time a link). A
// node that has a parent already is checked by walking up from the new
// parent; moving it splits its tree, and the sets start again.
class FBXANCESTRY
{
public:
  // Hangs child on parent unless either is null, the link would loop or the
  // parent refuses; true when linked.
  bool Link(GRPNODE* child, GRPNODE* parent);
  // Forgets every node met (before a load's nodes may go).
  void Clear() { sets.Clear(); }

private:
  // The set of the node's tree, the nodes above it met on the way.
  GRPNODE* Top(GRPNODE* node);
  GRPNODE* Find(GRPNODE* node);

  // Each node met, with a node of its set nearer the set's representative
  // (a flat table: no block of its own per node).
  KFLATMAP<GRPNODE*, GRPNODE*> sets;
  std::vector<GRPNODE*> walked;
};

#endif
