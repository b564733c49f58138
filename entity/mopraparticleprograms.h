#ifndef MOPRA_ENTITY_MOPRAPARTICLEPROGRAMS_H
#define MOPRA_ENTITY_MOPRAPARTICLEPROGRAMS_H

namespace MOPRA
{
namespace PARTICLE
{
// GLSL sources of the programs "particle" (one draw per particle) and
// "instanced_particle" (one instanced draw, records as instance attributes).
namespace PARTICLEPROGRAMS
{
extern const char* const POINT_VERTEX;
extern const char* const POINT_FRAGMENT;
extern const char* const INSTANCED_VERTEX;
extern const char* const INSTANCED_FRAGMENT;
} // namespace PARTICLEPROGRAMS
} // namespace PARTICLE
} // namespace MOPRA

#endif
