#ifndef MOPRA_IMPORT_FBXANCESTRY_H
#define MOPRA_IMPORT_FBXANCESTRY_H

#include <vector>

#include "foundation/grpstring.h"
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
  // parent refuses; true when linked. A link refused as a loop is kept to
  // be said.
  bool Link(GRPNODE* child, GRPNODE* parent);
  // True when a link of the node was refused as a loop since the nodes were
  // last forgotten.
  bool Looped(GRPNODE* node) const { return looped.Find(node) != nullptr; }
  // Forgets every node met (before a load's nodes may go); the refusals
  // stay to be said.
  void Clear()
  {
    sets.Clear();
    looped.Clear();
  }
  // Forgets the refusals not said too (a load starting).
  void Begin();
  // Says each link refused as a loop in one line, then forgets them.
  void Report(const char* source, const char16_t* file);

private:
  // The set of the node's tree, the nodes above it met on the way.
  GRPNODE* Top(GRPNODE* node);
  GRPNODE* Find(GRPNODE* node);
  // Keeps the child of a link that would loop; false.
  bool Refuse(GRPNODE* child);

  // Each node met, with a node of its set nearer the set's representative
  // (a flat table: no block of its own per node).
  KFLATMAP<GRPNODE*, GRPNODE*> sets;
  std::vector<GRPNODE*> walked;
  // The children of links refused as loops, and their names to say.
  KFLATMAP<GRPNODE*, bool> looped;
  std::vector<GRPSTRING> loops;
};

#endif
