// GRPWIDGET, the tree: children, parent and root, and the searches below a
// widget.
#include "ui/grpwidget.h"

#include <algorithm> // find, remove
#include <utility>   // swap

#include "graphics/grpnode.h"
#include "platform/kmutexlock.h"
#include "ui/grpwidgetpage.h"

//----------------------------------------------------------------------------
// Tree
//----------------------------------------------------------------------------
void GRPWIDGET::InsertChild(GRPWIDGET* child, GRPWIDGET* after)
{
  auto at = after ? std::find(children.begin(), children.end(), after) : children.end();
  children.insert(at == children.end() ? at : at + 1, child);
}

GRPWIDGET::UNLISTED::~UNLISTED()
{
  if (!widget->GetParent())
    delete widget;
}

void GRPWIDGET::AddChild(GRPWIDGET* child, GRPWIDGET* after)
{
  if (!child)
    return;
  // Room in the list and the node hung here before the tree changes:
  // refused memory (std::bad_alloc) leaves the child where it was.
  children.reserve(children.size() + 1);
  if (child->node && node)
    child->node->SetParentOrThrow(node);
  if (child->parent)
  {
    std::vector<GRPWIDGET*>& siblings = child->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    child->parent->ChildrenChanged();
  }
  child->parent = nullptr;
  InsertChild(child, after);
  child->parent = this;
  child->root = root;
  child->Restyle();
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  ChildrenChanged();
}

void GRPWIDGET::ChildrenChanged()
{
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
  if (root)
    root->dirty |= GRPWIDGET_DIRTY_ALIGNERS;
}

void GRPWIDGET::DeleteChild(GRPWIDGET* child)
{
  Retire(child);
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  delete child;
  ChildrenChanged();
}

void GRPWIDGET::Retire(GRPWIDGET* child)
{
  if (page)
    page->ForgetHovered(child);
  child->ClearForDeletion();
}

void GRPWIDGET::RemoveChild(GRPWIDGET* child)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  if (std::find(children.begin(), children.end(), child) != children.end())
    DeleteChild(child);
}

void GRPWIDGET::Clear()
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  // First to last, each as DeleteChild releases it; the page's lists
  // shrink once for all of them.
  std::vector<GRPWIDGET*> going;
  going.swap(children);
  if (page)
    page->BeginRemovals();
  for (GRPWIDGET* child : going)
  {
    Retire(child);
    delete child;
  }
  if (page)
    page->EndRemovals();
  text.Set(u"");
  ChildrenChanged();
}

void GRPWIDGET::ClearForDeletion()
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  DeleteAllObservers();
  Clear();
}

void GRPWIDGET::SortChildren()
{
  for (size_t i = 1; i < children.size(); i++)
    if (children[i - 1]->zIndex < children[i]->zIndex)
      std::swap(children[i - 1], children[i]);
  for (GRPWIDGET* child : children)
    child->SortChildren();
}

void GRPWIDGET::SetParent(GRPWIDGET* widget)
{
  if (!widget || widget == this)
    return;
  // As AddChild: nothing changes when memory is refused.
  widget->children.reserve(widget->children.size() + 1);
  if (node && widget->node)
    node->SetParentOrThrow(widget->node);
  if (parent)
  {
    std::vector<GRPWIDGET*>& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent->ChildrenChanged();
  }
  widget->children.push_back(this);
  widget->ChildrenChanged();
  parent = widget;
  root = widget->root;
  InheritStyle();
}

int GRPWIDGET::GetDepth() const
{
  int depth = 0;
  for (const GRPWIDGET* widget = parent; widget; widget = widget->parent)
    depth++;
  return depth;
}

GRPNODE* GRPWIDGET::CreateNode()
{
  return page ? page->NewNode() : nullptr;
}

//----------------------------------------------------------------------------
// Searches
//----------------------------------------------------------------------------
GRPWIDGET* GRPWIDGET::FindByName(const GRPSTRING& value, GRPWIDGET* start)
{
  GRPWIDGET* widget = start ? start : this;
  if (*widget->GetName() == value)
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByName(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::FindByTag(const GRPSTRING& value, GRPWIDGET* start)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  GRPWIDGET* widget = start ? start : this;
  if (widget->tag == value)
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByTag(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::FindByClass(const GRPSTRING& value, GRPWIDGET* start)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  GRPWIDGET* widget = start ? start : this;
  if (widget->HasClass(value))
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByClass(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::GetForm()
{
  for (GRPWIDGET* widget = parent; widget; widget = widget->parent)
    if (widget->tag == u"form")
      return widget;
  return nullptr;
}
