#ifndef MOPRA_UI_GRPWIDGETPASS_H
#define MOPRA_UI_GRPWIDGETPASS_H

#include "graphics/grppass.h"

// The render pass that shows pages. This first form holds what the pages
// ask of it: its scene (for the screen size), its scale and its observers.
class GRPWIDGETPASS : public GRPPASS
{
public:
  GRPWIDGETPASS() : GRPPASS(u"widget") {}

  float GetScale() const { return scale; }
  void SetScale(float value) { scale = value; }

private:
  float scale = 1.0f; // page pixels per screen pixel
};

#endif
