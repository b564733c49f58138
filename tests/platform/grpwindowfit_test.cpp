#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/grpsettings.h"
#include "platform/grpwindowfit.h"

// On a desktop of 1280 x 1024 with the defaults 640 x 480 at (0, 0): a value
// the desktop cannot show, or a window smaller than the game can draw in
// (320 x 240), gets its default back and one reason; a window that shows at
// least one column and one row of itself stays.
TEST(GrpWindowFit, ValuesTheDesktopCannotShowGetTheirDefault)
{
  struct ROW
  {
    int width, height, x, y;
    int wantWidth, wantHeight, wantX, wantY;
    std::vector<std::string> reasons;
  };
  const ROW rows[] = {
      {800, 600, 100, 50, 800, 600, 100, 50, {}},
      {1280, 1024, 0, 0, 1280, 1024, 0, 0, {}},
      {320, 240, 0, 1023, 320, 240, 0, 1023, {}},
      {319, 1, 0, 0, 640, 480, 0, 0,
       {"resolutionx=319 is not a width the screen can show (320 to 1280); 640 used",
        "resolutiony=1 is not a height the screen can show (240 to 1024); 480 used"}},
      {-640, 480, 0, 0, 640, 480, 0, 0,
       {"resolutionx=-640 is not a width the screen can show (320 to 1280); 640 used"}},
      {0, 0, 0, 0, 640, 480, 0, 0,
       {"resolutionx=0 is not a width the screen can show (320 to 1280); 640 used",
        "resolutiony=0 is not a height the screen can show (240 to 1024); 480 used"}},
      {100000, 100000, 0, 0, 640, 480, 0, 0,
       {"resolutionx=100000 is not a width the screen can show (320 to 1280); 640 used",
        "resolutiony=100000 is not a height the screen can show (240 to 1024); 480 used"}},
      {640, 480, -100000, 0, 640, 480, 0, 0,
       {"positionx=-100000 is not a place the screen can show (-639 to 1279); 0 used"}},
      // Partly off the desktop is still on it.
      {640, 480, -639, 1023, 640, 480, -639, 1023, {}},
      {640, 480, 1280, -480, 640, 480, 0, 0,
       {"positionx=1280 is not a place the screen can show (-639 to 1279); 0 used",
        "positiony=-480 is not a place the screen can show (-479 to 1023); 0 used"}},
  };
  GRPSETTINGS defaults;
  defaults.windowed = true;
  defaults.resolutionX = 640;
  defaults.resolutionY = 480;
  defaults.positionX = 0;
  defaults.positionY = 0;
  for (const ROW& row : rows)
  {
    GRPSETTINGS record = defaults;
    record.resolutionX = row.width;
    record.resolutionY = row.height;
    record.positionX = row.x;
    record.positionY = row.y;
    std::vector<std::string> reasons = GRPWINDOWFIT::Fit(record, defaults, 1280, 1024);
    EXPECT_EQ(reasons, row.reasons) << row.width << " x " << row.height << " at " << row.x << ", " << row.y;
    EXPECT_EQ(record.resolutionX, row.wantWidth);
    EXPECT_EQ(record.resolutionY, row.wantHeight);
    EXPECT_EQ(record.positionX, row.wantX);
    EXPECT_EQ(record.positionY, row.wantY);
  }
}

// Full screen takes a display mode, not a place; a desktop of unknown size
// checks nothing.
TEST(GrpWindowFit, FullScreenAndUnknownDesktopAreLeftAlone)
{
  GRPSETTINGS defaults;
  defaults.windowed = true;
  defaults.resolutionX = 640;
  defaults.resolutionY = 480;
  GRPSETTINGS full = defaults;
  full.windowed = false;
  full.resolutionX = 100000;
  EXPECT_TRUE(GRPWINDOWFIT::Fit(full, defaults, 1280, 1024).empty());
  EXPECT_EQ(full.resolutionX, 100000);
  GRPSETTINGS unknown = defaults;
  unknown.resolutionX = -5;
  EXPECT_TRUE(GRPWINDOWFIT::Fit(unknown, defaults, 0, 0).empty());
  EXPECT_EQ(unknown.resolutionX, -5);
}
