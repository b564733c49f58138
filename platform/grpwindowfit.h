#ifndef MOPRA_PLATFORM_GRPWINDOWFIT_H
#define MOPRA_PLATFORM_GRPWINDOWFIT_H

#include <string>
#include <vector>

struct GRPSETTINGS;

// The window's size and place from the settings, checked against the
// desktop before the window is made: a width or height the desktop cannot
// show (above the desktop's), one smaller than the game can draw in (below
// 320 x 240, or the desktop when that is smaller) and a place that leaves no
// part of the window on the desktop get the application's default back.
class GRPWINDOWFIT
{
public:
  static constexpr int MIN_WIDTH = 320;
  static constexpr int MIN_HEIGHT = 240;

  // Puts back the default of each refused value of a windowed record and
  // returns one reason per value, in the words of the settings file:
  // "resolutionx=-640 is not a width the screen can show (1 to 1280); 640
  // used". Nothing is checked full screen or when the desktop's size is not
  // known (0).
  static std::vector<std::string> Fit(GRPSETTINGS& record, const GRPSETTINGS& defaults, int desktopWidth,
                                      int desktopHeight);
};

#endif
