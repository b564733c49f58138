#ifndef MOPRA_GEOMETRY_GRPANIMATIONTAKES_H
#define MOPRA_GEOMETRY_GRPANIMATIONTAKES_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace GRPANIMATION
{
// Which take (animation stack) of an FBX file the readers show: the one
// the file names as current ("Takes" > "Current:"), else the first.
class TAKES
{
public:
  // Whether a stack's object name ("AnimStack::Walk", or "Walk") is the
  // take name.
  static bool Names(std::string_view stackName, std::string_view take);
  // The place in the list (the stacks' names in file order) of the take
  // shown; 0 for an empty list.
  static size_t Choose(const std::vector<std::string_view>& stackNames, std::string_view current);
};
} // namespace GRPANIMATION

#endif
