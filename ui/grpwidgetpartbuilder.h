#ifndef MOPRA_UI_GRPWIDGETPARTBUILDER_H
#define MOPRA_UI_GRPWIDGETPARTBUILDER_H

#include <cstdint>

class GRPWIDGET;

// Builds and updates a widget's visual parts (0 box shadow, 1 background,
// 2 content picture, 3 text, 4 text shadow, 5 border, 6 outline). This first
// form makes no geometry: it clears the part's build or update request, so
// that the update cycle settles. The drawing code replaces it.
class GRPWIDGETPARTBUILDER
{
public:
  static bool Build(GRPWIDGET* widget, int part);
  static bool Update(GRPWIDGET* widget, int part);
  // The dirty bits that ask for building and updating a part (0 for none).
  static uint32_t GetBuildBits(int part);
  static uint32_t GetUpdateBits(int part);
};

#endif
