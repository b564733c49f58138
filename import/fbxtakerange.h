#ifndef MOPRA_IMPORT_FBXTAKERANGE_H
#define MOPRA_IMPORT_FBXTAKERANGE_H

#include <string>
#include <string_view>

namespace GRPANIMATION
{
class STACK;
}

// A take's range for both classic FBX readers: a take written without
// "LocalStart" and "LocalStop" (its range still 0 to 0) spans its keys, as
// does one whose start or stop no 64-bit integer holds (its range left
// out).
namespace FBXTAKERANGE
{
// The line that says the take's range is left out for that property.
std::string LeftOut(std::string_view file, std::string_view take, std::string_view property);
// After the curves' segments are built: the take and its layers run from
// the earliest first key to the latest last key of its curves.
void SpanKeysWhenUntimed(GRPANIMATION::STACK* stack);
} // namespace FBXTAKERANGE

#endif
