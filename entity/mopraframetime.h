#ifndef MOPRA_ENTITY_MOPRAFRAMETIME_H
#define MOPRA_ENTITY_MOPRAFRAMETIME_H

#include <cstdint>

namespace MOPRA
{
// Milliseconds of the last frame: written by each scene update, read by the
// animation player.
extern int32_t FRAMETIME;
} // namespace MOPRA

#endif
