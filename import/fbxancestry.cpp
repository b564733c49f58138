#include "import/fbxancestry.h"

#include "foundation/klogsink.h"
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
    if (IsAncestor(child, parent))
      return Refuse(child);
    if (!child->SetParent(parent))
      return false;
    if (former != parent)
      sets.Clear();
    return true;
  }
  GRPNODE* below = Top(child);
  GRPNODE* above = Top(parent);
  if (below == above)
    return Refuse(child);
  if (!child->SetParent(parent))
    return false;
  *sets.Find(below) = above;
  return true;
}

bool FBXANCESTRY::Refuse(GRPNODE* child)
{
  looped.Emplace(child, true);
  loops.push_back(*child->GetName());
  return false;
}

void FBXANCESTRY::Begin()
{
  Clear();
  loops.clear();
}

void FBXANCESTRY::Report(const char* source, const char16_t* file)
{
  for (GRPSTRING& name : loops)
    KLOGSINK::Log(source, 3, "\"%ls\": \"%ls\" would be its own ancestor", file ? file : u"", name.Get());
  loops.clear();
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
