#ifndef MOPRA_IMPORT_FBXTAKERANGE_H
#define MOPRA_IMPORT_FBXTAKERANGE_H

namespace GRPANIMATION
{
class STACK;
}

// A take's range for both classic FBX readers: a take written without
// "LocalStart" and "LocalStop" (its range still 0 to 0) spans its keys.
namespace FBXTAKERANGE
{
// After the curves' segments are built: the take and its layers run from
// the earliest first key to the latest last key of its curves.
void SpanKeysWhenUntimed(GRPANIMATION::STACK* stack);
} // namespace FBXTAKERANGE

#endif
