/*
 * Matches a take name against stack names with one leading "AnimStack::" dropped, the first match
 * winning.
 */
#include "geometry/grpanimationtakes.h"

namespace GRPANIMATION
{
bool TAKES::Names(std::string_view stackName, std::string_view take)
{
  const std::string_view prefix = "AnimStack::";
  if (stackName.substr(0, prefix.size()) == prefix)
    stackName.remove_prefix(prefix.size());
  return stackName == take;
}

size_t TAKES::Choose(const std::vector<std::string_view>& stackNames, std::string_view current)
{
  // An empty current name skips the search, giving index 0.
  for (size_t i = 0; !current.empty() && i < stackNames.size(); i++)
    if (Names(stackNames[i], current))
      return i;
  return 0;
}
} // namespace GRPANIMATION
