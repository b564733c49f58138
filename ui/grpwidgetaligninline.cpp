#include "ui/grpwidgetaligninline.h"

#include <algorithm> // max, min
#include <cmath>     // trunc

#include "ui/grpwidget.h"

namespace
{
// A difference that would be negative counts as 0.
float Above0(float value)
{
  return value > 0 ? value : 0;
}

struct LINE
{
  size_t last = 0;
  float shift = 0;
  float itemHeight = 0;
  float advance = 0;
  float height = 0;
};

// A child of the flow and the blank before it. The words of a text run
// stand in the flow one by one, so that a run wraps as loose words do.
struct ITEM
{
  GRPWIDGET* widget;
  float blank;
};

// The shown children in flow order; a run's holder stands at the container's
// corner, so that its words are placed in the container's frame.
std::vector<ITEM> Items(GRPWIDGET* container)
{
  std::vector<ITEM> items;
  for (GRPWIDGET* child : *container->GetChildren())
  {
    if (!child->IsShown())
      continue;
    if (!child->IsTextRun())
    {
      items.push_back({child, child->GetBlankBefore()});
      continue;
    }
    child->PlaceNode(0, 0, 0);
    bool first = true;
    for (GRPWIDGET* word : *child->GetChildren())
    {
      if (!word->IsShown())
        continue;
      items.push_back({word, first ? child->GetBlankBefore() : word->GetBlankBefore()});
      first = false;
    }
  }
  return items;
}

LINE Measure(const std::vector<ITEM>& items, size_t start, float available)
{
  LINE line;
  line.last = items.size() - 1;
  // Where the next child starts, as the placement below advances.
  float x = 0;
  for (size_t i = start; i < items.size(); i++)
  {
    GRPWIDGET* child = items[i].widget;
    float h = std::trunc(child->GetOuterHeight());
    float lh = std::trunc(child->GetStyleValue(GRPWIDGETSTYLE_LINEHEIGHT));
    if (lh > h)
    {
      line.shift = (lh - h) * 0.5f;
      line.itemHeight = lh;
    }
    else
      line.itemHeight = h;
    if (child->IsAbsolute())
      continue;
    // Measured as placed: a box whole widths fit may still end past the line.
    float w = child->GetOuterWidth();
    // A word and the blank before it go to the next line unless its box
    // ends inside the line; its right margin may stand out.
    float blank = items[i].blank;
    if (i != start)
      x += blank;
    float end = x + w - child->GetBox()->marginRight;
    x += w + child->GetBox()->marginRight;
    if (end > available && line.advance != 0)
    {
      line.last = std::max(i == 0 ? 0 : i - 1, start);
      return line;
    }
    line.advance += w + child->GetBox()->marginRight + blank;
    line.height = std::max(line.height, line.itemHeight);
  }
  return line;
}

// A child of a table's row: the table places it as a cell, whatever its
// display.
bool IsPlacedAsCell(GRPWIDGET* container)
{
  GRPWIDGET* row = container->GetParent();
  return row && row->GetParent() && row->GetParent()->GetAligner() == GRPWIDGETALIGNER::GetTable() &&
         !(*row->GetTag() == u"caption");
}

// A table cell and a box its table places as one are as wide as it made
// them.
bool IsFitted(GRPWIDGET* container)
{
  return container->GetStyleValue(GRPWIDGETSTYLE_DISPLAY) == 19 || IsPlacedAsCell(container);
}

// A table cell's lines are as wide as the columns its table gave it, a
// caption's as the table's content (until then, as their "width"); other
// lines as the "width".
float LineWidth(GRPWIDGET* container)
{
  bool fitted = IsFitted(container) || *container->GetTag() == u"caption";
  if (fitted && container->GetBox()->width > 0)
    return container->GetBox()->width;
  return container->GetStyleValue(GRPWIDGETSTYLE_WIDTH);
}

// An absolute block: a block but for the room it takes.
bool IsAbsoluteBlock(GRPWIDGET* child)
{
  int display = (int)child->GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  return child->IsAbsolute() && (display == 3 || display == 11);
}

float VerticalPlace(GRPWIDGET* child, const LINE& line, float y)
{
  float oh = child->GetOuterHeight();
  switch ((int)child->GetStyleValue(GRPWIDGETSTYLE_VERTICALALIGN))
  {
  case 1:
  case 7: return y - oh;
  case 4: return y - line.itemHeight;
  case 6: return y + (oh - line.height) * 0.5f;
  default: return 0;
  }
}
} // namespace

bool GRPWIDGETALIGNINLINE::Align(GRPWIDGET* container)
{
  container->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  std::vector<GRPWIDGET*>& children = *container->GetChildren();
  // A box its last child left is as high as an empty one is made.
  if (children.empty() && container->HasOwnStyleValue(GRPWIDGETSTYLE_HEIGHT) && !container->DeclaresHeight() &&
      container->IsSizedBox())
    container->FitHeight(0);
  if (children.empty() || container->GetStyleValue(GRPWIDGETSTYLE_WIDTH) == 0 ||
      container->GetStyleValue(GRPWIDGETSTYLE_HEIGHT) == 0 || container->GetStyleValue(GRPWIDGETSTYLE_DISPLAY) == 1)
    return true;
  // A run's words are laid out in the lines of the flow around it.
  GRPWIDGET* parent = container->GetParent();
  if (container->IsTextRun() && parent && parent->GetAligner() == GRPWIDGETALIGNER::GetInline())
  {
    parent->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
    return true;
  }
  std::vector<ITEM> items = Items(container);
  GRPWIDGETBOX* box = container->GetBox();
  float x = box->paddingLeft;
  float y = box->paddingTop + container->GetScrollY();
  float available =
    Above0(std::trunc(LineWidth(container)) - std::trunc(box->paddingRight) - std::trunc(box->paddingLeft));
  float z = -container->GetStyleValue(GRPWIDGETSTYLE_ZINDEX);
  int textAlign = (int)container->GetStyleValue(GRPWIDGETSTYLE_TEXTALIGN);
  size_t lineStart = 0;
  while (lineStart < items.size())
  {
    LINE line = Measure(items, lineStart, available);
    float free = Above0(available - line.advance);
    float offset = 0;
    float gap = 0;
    if (textAlign == 2)
      offset = free * 0.5f;
    else if (textAlign == 3)
      offset = free;
    else if (textAlign == 4 && line.last - lineStart > 2)
      gap = free / (float)(line.last - lineStart);
    bool lastLine = line.last + 1 >= items.size();
    float lineTop = y;
    y += line.height;
    // Where an absolute block without offsets stands: at the line's start,
    // under the line once something stands on it before the block.
    float blockTop = lineTop;
    for (size_t i = lineStart; i <= line.last; i++)
    {
      GRPWIDGET* child = items[i].widget;
      GRPWIDGETBOX* at = child->GetBox();
      x += i == lineStart ? offset : items[i].blank;
      float kx = at->borderLeft + at->marginLeft;
      if (child->GetStyleValue(GRPWIDGETSTYLE_POSITION) == 1)
        kx += x;
      else if (child->GetStyleValue(GRPWIDGETSTYLE_FLOAT) == 2)
        kx = available - child->GetOuterWidth();
      if (child->HasStyleValue(GRPWIDGETSTYLE_LEFT))
        kx += child->GetStyleValue(GRPWIDGETSTYLE_LEFT);
      else if (IsAbsoluteBlock(child))
        kx += box->paddingLeft;
      // An absolute box's "top" counts from the padding box's corner, as in
      // a block; without one it keeps its place: the line's top.
      float ky;
      bool top = child->HasStyleValue(GRPWIDGETSTYLE_TOP);
      if (child->IsAbsolute())
      {
        float place = IsAbsoluteBlock(child) ? blockTop : lineTop;
        ky = (top ? std::trunc(child->GetStyleValue(GRPWIDGETSTYLE_TOP)) : place) + at->marginTop + at->borderTop;
      }
      else
        ky = VerticalPlace(child, line, y) - line.shift + at->marginTop + at->borderTop +
             (top ? child->GetStyleValue(GRPWIDGETSTYLE_TOP) : 0);
      if (!child->IsAbsolute())
      {
        blockTop = y;
        x += child->GetOuterWidth();
        if (!lastLine && child->IsAnonymousWord())
          x += gap;
      }
      child->PlaceNode(kx, ky, z);
      x += at->marginRight;
    }
    lineStart = line.last + 1;
    if (lineStart < items.size())
      x = box->paddingLeft;
  }
  container->SetFlowHeight(y - container->GetScrollY() + box->paddingBottom);
  // The lines against the box's own height and width, margins and borders
  // aside; a size layout gave earlier grows again.
  if (y - box->paddingBottom > box->height && !container->DeclaresHeight() &&
      container->GrowHeight(y - box->paddingBottom))
    container->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
  // Fewer or lower lines: a box of its own lines is as high as they are now.
  else if (y - box->paddingBottom < box->height && !container->DeclaresHeight() && container->IsSizedBox())
    container->FitHeight(y - box->paddingBottom);
  // A table cell is as wide as its table makes it, which counts its words.
  if (x - box->paddingRight > box->width && !container->HasStyleValue(GRPWIDGETSTYLE_WIDTH) && !IsFitted(container))
    container->Widen(x - box->paddingRight);
  return true;
}
