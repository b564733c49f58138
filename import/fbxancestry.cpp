/*
 * Makes parent links through the ancestry check, which gets the actual move as a callback, and
 * collects the loops it refuses for one report.
 */
#include "import/fbxancestry.h"

#include "foundation/klogsink.h"
#include "graphics/grpnode.h"
#include "import/grploadundo.h"

GRPNODE* FBXANCESTRY::TRAITS::Parent(GRPNODE* node)
{
  return node->GetAttachedTo();
}

bool FBXANCESTRY::Link(GRPNODE* child, GRPNODE* parent)
{
  auto attach = [this, child, parent] {
    // Must precede the move, while the child still has its old parent.
    undo.Moving(child);
    return child->SetParentOrThrow(parent);
  };
  if (links.Link(child, parent, attach))
    return true;
  if (links.Looped())
  {
    looped.Emplace(child, true);
    // Keeps the name, not the node, so Report works after Clear.
    loops.push_back(*child->GetName());
  }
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
