#ifndef MOPRA_GEOMETRY_GRPPARTICLEFACTORY_H
#define MOPRA_GEOMETRY_GRPPARTICLEFACTORY_H

#include "foundation/kvector.h"

namespace GRPPARTICLE
{
class AFFECTOR;
class GENERATOR;

// "fire", "attractor" (on no node) or "airpressure", registered; null for
// any other name.
AFFECTOR* CreateAffector(const char* name);
// A new generator for the texture name, registered.
GENERATOR* CreateGenerator(const char16_t* textureName);
bool RegisterAffector(AFFECTOR* affector);
bool RegisterGenerator(GENERATOR* generator);
// The process-wide registries; they do not own their entries.
KVECTOR<AFFECTOR*>* GetAffectorRegistry();
KVECTOR<GENERATOR*>* GetGeneratorRegistry();
} // namespace GRPPARTICLE

#endif
