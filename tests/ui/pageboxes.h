#ifndef MOPRA_TESTS_UI_PAGEBOXES_H
#define MOPRA_TESTS_UI_PAGEBOXES_H

#include <vector>

#include "graphics/grpnode.h"
#include "ui/grpwidget.h"

// Boxes of a page's widgets as a browser gives them.
struct PAGEBOXES
{
  // The words under the widget, in document order.
  static void Words(GRPWIDGET* widget, std::vector<GRPWIDGET*>& out)
  {
    for (GRPWIDGET* child : *widget->GetChildren())
    {
      if (child->IsAnonymousWord())
        out.push_back(child);
      else
        Words(child, out);
    }
  }

  // The border box of the widget in page pixels: x, y, width, height.
  static void Border(GRPWIDGET* widget, float out[4])
  {
    GRPVECTOR at = widget->GetNode()->GetWorldPosition();
    GRPWIDGETBOX* box = widget->GetBox();
    out[0] = at.x - box->borderLeft;
    out[1] = at.y - box->borderTop;
    out[2] = widget->GetDrawnWidth() + box->borderLeft + box->borderRight;
    out[3] = box->height + box->borderTop + box->borderBottom;
  }
};

#endif
