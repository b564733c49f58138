#ifndef MOPRA_FOUNDATION_KANCESTRY_H
#define MOPRA_FOUNDATION_KANCESTRY_H

#include <cstddef>
#include <vector>

#include "foundation/kflatmap.h"

// The parent links of one load, each refused when it would make a node its
// own ancestor. A node without a parent tops its tree, so the link loops
// exactly when the new parent is in that tree: the trees of the nodes met
// are kept as sets joined at each link (near constant time a link). A node
// that has a parent already is checked by walking up from the new parent;
// moving it splits its tree, and the sets start again, unless it has no
// children: it is then no other node's ancestor and moves alone.
//
// TRAITS answers, for a node: Parent(node), null at a top, and
// HasChildren(node), true when it may have some.
template <typename NODE, typename TRAITS>
class KANCESTRY
{
public:
  // Hangs child on parent by attach() (false when it refuses) unless either
  // is null or the link would loop; true when linked.
  template <class ATTACH>
  bool Link(NODE* child, NODE* parent, ATTACH attach)
  {
    looped = false;
    if (!child || !parent)
      return false;
    NODE* former = TRAITS::Parent(child);
    if (former && !TRAITS::HasChildren(child))
      return Move(child, parent, attach);
    if (former)
    {
      if (IsAncestor(child, parent))
        return Loops();
      if (!attach())
        return false;
      if (former != parent)
        sets.Clear();
      return true;
    }
    NODE* below = Top(child);
    NODE* above = Top(parent);
    if (below == above)
      return Loops();
    if (!attach())
      return false;
    *sets.Find(below) = above;
    return true;
  }
  // True when the last link was refused because it would loop.
  bool Looped() const { return looped; }
  // Forgets every node met (before a load's nodes may go).
  void Clear() { sets.Clear(); }

private:
  // Each node met, with a node of its set nearer the set's representative
  // (a flat table: no block of its own per node). A representative tops its
  // tree; only representatives are named by other nodes.
  KFLATMAP<NODE*, NODE*> sets;
  std::vector<NODE*> walked;
  bool looped = false;

  bool Loops()
  {
    looped = true;
    return false;
  }

  static bool IsAncestor(NODE* candidate, NODE* node)
  {
    // Bounded: a chain that loops is no ancestry.
    for (size_t steps = 0; node && steps < 1000000; steps++, node = TRAITS::Parent(node))
      if (node == candidate)
        return true;
    return false;
  }

  // A node with a parent and no children to the parent's tree; no node of
  // the tree it leaves leads through it.
  template <class ATTACH>
  bool Move(NODE* child, NODE* parent, ATTACH attach)
  {
    if (child == parent)
      return Loops();
    if (!attach())
      return false;
    if (sets.Find(child))
    {
      NODE* above = Top(parent);
      *sets.Find(child) = above;
    }
    return true;
  }

  // The set of the node's tree, the nodes above it met on the way.
  NODE* Top(NODE* node)
  {
    // Nodes not met yet share the set of the first met node above them, or
    // of the topmost one.
    walked.clear();
    NODE* at = node;
    for (; at && !sets.Find(at); at = TRAITS::Parent(at))
      walked.push_back(at);
    // The topmost of them leads its own set when none above was met.
    NODE* top = at ? Find(at) : walked.back();
    for (NODE* met : walked)
      sets.Insert(met, top);
    return top;
  }

  NODE* Find(NODE* node)
  {
    // Path halving; every node a set names is met.
    NODE* up = *sets.Find(node);
    while (up != node)
    {
      NODE* above = *sets.Find(up);
      *sets.Find(node) = above;
      node = up;
      up = above;
    }
    return node;
  }
};

#endif
