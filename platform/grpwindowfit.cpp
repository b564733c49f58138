#include "platform/grpwindowfit.h"

#include <algorithm> // std::min

#include "platform/grpsettings.h"

namespace
{
// The value when it lies in [low, high], else the default with its reason.
void Keep(int& value, int fallback, int low, int high, const char* key, const char* what,
          std::vector<std::string>& reasons)
{
  if (value >= low && value <= high)
    return;
  reasons.push_back(std::string(key) + "=" + std::to_string(value) + " is not " + what +
                    " the screen can show (" + std::to_string(low) + " to " + std::to_string(high) + "); " +
                    std::to_string(fallback) + " used");
  value = fallback;
}
} // namespace

std::vector<std::string> GRPWINDOWFIT::Fit(GRPSETTINGS& record, const GRPSETTINGS& defaults, int desktopWidth,
                                           int desktopHeight)
{
  std::vector<std::string> reasons;
  if (!record.windowed || desktopWidth <= 0 || desktopHeight <= 0)
    return reasons;
  Keep(record.resolutionX, defaults.resolutionX, std::min(MIN_WIDTH, desktopWidth), desktopWidth, "resolutionx",
       "a width", reasons);
  Keep(record.resolutionY, defaults.resolutionY, std::min(MIN_HEIGHT, desktopHeight), desktopHeight, "resolutiony",
       "a height", reasons);
  // At least one column and one row of the window on the desktop.
  Keep(record.positionX, defaults.positionX, 1 - record.resolutionX, desktopWidth - 1, "positionx", "a place",
       reasons);
  Keep(record.positionY, defaults.positionY, 1 - record.resolutionY, desktopHeight - 1, "positiony", "a place",
       reasons);
  return reasons;
}
