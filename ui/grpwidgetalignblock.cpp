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
    float top = 0;
    float x;
    if (child->GetStyleValue(GRPWIDGETSTYLE_FLOAT) == 2)
      x = container->GetContentWidth() - child->GetOuterWidth();
    else
      x = x0 + at->marginLeft;
    x = std::trunc(at->borderLeft) + std::trunc(x);
    if (child->HasStyleValue(GRPWIDGETSTYLE_LEFT))
      x += child->GetStyleValue(GRPWIDGETSTYLE_LEFT);
    if (child->HasStyleValue(GRPWIDGETSTYLE_TOP))
      top = std::trunc(child->GetStyleValue(GRPWIDGETSTYLE_TOP));
    // Below the top border, as x is right of the left one.
    float ky = top + std::trunc(at->borderTop);
    if (!child->IsAbsolute())
    {
      ky = std::trunc(y) + at->marginTop + std::trunc(at->borderTop);
      y += child->GetOuterHeight();
    }
    child->PlaceNode(x, ky, z);
  }
  // Without a declared height the block is as high as what it holds.
  if (!container->DeclaresHeight())
    container->FitHeight(y - container->GetScrollY() + box->paddingBottom);
  else if (y > container->GetContentHeight() && container->GrowHeight(y))
    container->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
  if (widest > container->GetOuterWidth())
    container->Widen(widest);
  return true;
}
