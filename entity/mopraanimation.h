#ifndef MOPRA_ENTITY_MOPRAANIMATION_H
#define MOPRA_ENTITY_MOPRAANIMATION_H

#include <string>

namespace MOPRA
{
namespace ANIMATION
{
class SET;

// The animation registry: animation sets by model file name; it owns them.
// The registered set of that name; null, entered as an empty entry, when
// there is none.
SET* GetSet(const std::string& name);
// Enters the set under its name; a set entered before under it is deleted.
void RegisterSet(SET* set);
// Deletes every registered set with its animations; empties the registry.
void DeleteAll();
size_t GetRegisteredCount();
} // namespace ANIMATION
} // namespace MOPRA

#endif
