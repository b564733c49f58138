#include "import/fbxancestry.h"

#include "graphics/grpnode.h"

namespace
{
bool IsAncestor(GRPNODE* candidate, GRPNODE* node)
{
  // Bounded: a chain that loops is no ancestry.
  for (size_t steps = 0; node && steps < 1000000; steps++, node = node->GetAttachedTo())
    if (node == candidate)
      return true;
  return false;
}
} // namespace

bool FBXANCESTRY::Link(GRPNODE* child, GRPNODE* parent)
{
  if (!child || !parent)
    return false;
  GRPNODE* former = child->GetAttachedTo();
  if (former)
  {
    if (IsAncestor(child, parent) || !child->SetParent(parent))
      return false;
    if (former != parent)
      sets.Clear();
    return true;
  }
  GRPNODE* below = Top(child);
  GRPNODE* above = Top(parent);
  if (below == above || !child->SetParent(parent))
    return false;
  *sets.Find(below) = above;
  return true;
}

GRPNODE* FBXANCESTRY::Top(GRPNODE* node)
{
  // Nodes not met yet share the set of the first met node above them, or
  // of the topmost one.
  walked.clear();
  GRPNODE* at = node;
  for (; at && !sets.Find(at); at = at->GetAttachedTo())
  {
    sets.Insert(at, at);
    walked.push_back(at);
  }
  GRPNODE* top = Find(at ? at : walked.back());
  for (GRPNODE* met : walked)
    *sets.Find(met) = top;
  return top;
}

GRPNODE* FBXANCESTRY::Find(GRPNODE* node)
{
  // Path halving; every node a set names is met.
  GRPNODE* up = *sets.Find(node);
  while (up != node)
  {
    GRPNODE* above = *sets.Find(up);
    *sets.Find(node) = above;
    node = up;
    up = above;
  }
  return node;
}
