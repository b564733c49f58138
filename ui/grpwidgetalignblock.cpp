#include "ui/grpwidgetalignblock.h"

#include <algorithm> // max
#include <cmath>     // trunc

#include "ui/grpwidget.h"

bool GRPWIDGETALIGNBLOCK::Align(GRPWIDGET* container)
{
  container->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  GRPWIDGETBOX* box = container->GetBox();
  float x0 = box->paddingLeft;
  float y = box->paddingTop + container->GetScrollY();
  float widest = 0;
  float z = -std::trunc(container->GetStyleValue(GRPWIDGETSTYLE_ZINDEX));
  for (GRPWIDGET* child : *container->GetChildren())
  {
    widest = std::max(widest, child->GetOuterWidth());
    if (!child->IsShown())
      continue;
    GRPWIDGETBOX* at = child->GetBox();
    bool absolute = child->IsAbsolute();
    bool left = child->HasStyleValue(GRPWIDGETSTYLE_LEFT);
    bool top = child->HasStyleValue(GRPWIDGETSTYLE_TOP);
    // An absolute box's offsets count from the padding box's corner, its own
    // margin inside them, on both axes; without an offset it keeps its place
    // in the flow.
    float x;
    if (child->GetStyleValue(GRPWIDGETSTYLE_FLOAT) == 2)
      x = container->GetContentWidth() - child->GetOuterWidth();
    else
      x = (absolute && left ? 0 : x0) + at->marginLeft;
    x = std::trunc(at->borderLeft) + std::trunc(x);
    if (left)
      x += child->GetStyleValue(GRPWIDGETSTYLE_LEFT);
    // Below the top border, as x is right of the left one.
    float ky = std::trunc(y) + at->marginTop + std::trunc(at->borderTop);
    if (absolute && top)
      ky = std::trunc(child->GetStyleValue(GRPWIDGETSTYLE_TOP)) + at->marginTop + std::trunc(at->borderTop);
    if (!absolute)
      y += child->GetOuterHeight();
    child->PlaceNode(x, ky, z);
  }
  container->SetFlowHeight(y - container->GetScrollY() + box->paddingBottom);
  // Without a declared height the block is as high as what it holds.
  if (!container->DeclaresHeight())
    container->FitHeight(y - container->GetScrollY() + box->paddingBottom);
  else if (y > container->GetContentHeight() && container->GrowHeight(y))
    container->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
  if (widest > container->GetOuterWidth())
    container->Widen(widest);
  return true;
}
