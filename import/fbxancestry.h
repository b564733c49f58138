#ifndef MOPRA_IMPORT_FBXANCESTRY_H
#define MOPRA_IMPORT_FBXANCESTRY_H

#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kancestry.h"
#include "foundation/kflatmap.h"

class GRPLOADUNDO;
class GRPNODE;

// The parent links of one FBX load, each refused when it would make a node
// its own ancestor (foundation/kancestry.h). Each node is told to the
// load's undo before it moves.
class FBXANCESTRY
{
public:
  explicit FBXANCESTRY(GRPLOADUNDO& undo)
    : undo(undo)
  {
  }

  // Hangs child on parent unless either is null, the link would loop or the
  // parent refuses; true when linked. A link refused as a loop is kept to
  // be said. Throws std::bad_alloc (nothing moved) when the undo is refused
  // room.
  bool Link(GRPNODE* child, GRPNODE* parent);
  // True when a link of the node was refused as a loop since the nodes were
  // last forgotten.
  bool Looped(GRPNODE* node) const { return looped.Find(node) != nullptr; }
  // Forgets every node met (before a load's nodes may go); the refusals
  // stay to be said.
  void Clear()
  {
    links.Clear();
    looped.Clear();
  }
  // Forgets the refusals not said too (a load starting).
  void Begin();
  // Says each link refused as a loop in one line, then forgets them.
  void Report(const char* source, const char16_t* file);

private:
  // A node's parent; whether it has children is not known.
  struct TRAITS
  {
    static GRPNODE* Parent(GRPNODE* node);
    static bool HasChildren(GRPNODE*) { return true; }
  };
  GRPLOADUNDO& undo;
  KANCESTRY<GRPNODE, TRAITS> links;
  // The children of links refused as loops, and their names to say.
  KFLATMAP<GRPNODE*, bool> looped;
  std::vector<GRPSTRING> loops;
};

#endif
