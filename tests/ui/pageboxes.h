#ifndef MOPRA_TESTS_UI_PAGEBOXES_H
#define MOPRA_TESTS_UI_PAGEBOXES_H

#include <regex>
#include <string>
#include <vector>

#include "graphics/grpnode.h"
#include "ui/grpwidget.h"

// Boxes of laid-out widgets as a page shows them.
namespace PAGEBOXES
{
// The words under the widget, in document order.
inline void Words(GRPWIDGET* widget, std::vector<GRPWIDGET*>& out)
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
inline void Border(GRPWIDGET* widget, float out[4])
{
  GRPVECTOR at = widget->GetNode()->GetWorldPosition();
  GRPWIDGETBOX* box = widget->GetBox();
  out[0] = at.x - box->borderLeft;
  out[1] = at.y - box->borderTop;
  out[2] = widget->GetDrawnWidth() + box->borderLeft + box->borderRight;
  out[3] = box->height + box->borderTop + box->borderBottom;
}

// An element's box as a browser gave it (x, y, w, h in CSS pixels).
struct BROWSERBOX
{
  std::string id;
  float x, y, w, h;
};

// The elements' boxes of a browser's boxes file's text.
inline std::vector<BROWSERBOX> BrowserBoxes(const std::string& json)
{
  std::regex element("\\{\"id\": \"([^\"]+)\", \"tag\": \"[^\"]+\", \"x\": ([-0-9.]+), \"y\": ([-0-9.]+), "
                     "\"w\": ([-0-9.]+), \"h\": ([-0-9.]+)");
  std::vector<BROWSERBOX> boxes;
  for (std::sregex_iterator at(json.begin(), json.end(), element), end; at != end; ++at)
    boxes.push_back({(*at)[1], std::stof((*at)[2]), std::stof((*at)[3]), std::stof((*at)[4]), std::stof((*at)[5])});
  return boxes;
}
} // namespace PAGEBOXES

#endif
