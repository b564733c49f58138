#include "import/fbxancestry.h"

#include "graphics/grpnode.h"

GRPNODE* FBXANCESTRY::TRAITS::Parent(GRPNODE* node)
{
  return node->GetAttachedTo();
}

bool FBXANCESTRY::Link(GRPNODE* child, GRPNODE* parent)
{
  return links.Link(child, parent, [child, parent] { return child->SetParent(parent); });
}
