/*
 * Makes affectors and generators by name and enters each new one in a process-wide registry. The
 * Create functions build the object and pass it to the matching Register function, which turns a
 * null away, so a failed creation leaves the registry unchanged.
 */
#include "geometry/grpparticlefactory.h"

#include <cstring> // strcmp
#include <new>     // std::nothrow

#include "geometry/grpparticleattractor.h"
#include "geometry/grpparticlefire.h"
#include "geometry/grpparticlegenerator.h"

namespace GRPPARTICLE
{
KVECTOR<AFFECTOR*>* GetAffectorRegistry()
{
  // Built on the first call, so registering works even during static initialisation elsewhere.
  static KVECTOR<AFFECTOR*> registry;
  return &registry;
}

KVECTOR<GENERATOR*>* GetGeneratorRegistry()
{
  static KVECTOR<GENERATOR*> registry;
  return &registry;
}

bool RegisterAffector(AFFECTOR* affector)
{
  return affector ? GetAffectorRegistry()->Add(affector) : false;
}

bool RegisterGenerator(GENERATOR* generator)
{
  return generator ? GetGeneratorRegistry()->Add(generator) : false;
}

AFFECTOR* CreateAffector(const char* name)
{
  if (!name)
    return nullptr;
  AFFECTOR* affector = nullptr;
  // The match is exact and case-sensitive; an unknown name leaves the pointer null.
  if (!strcmp(name, "fire"))
    affector = new (std::nothrow) Fire();
  else if (!strcmp(name, "attractor"))
    affector = new (std::nothrow) Attractor();
  else if (!strcmp(name, "airpressure"))
    affector = new (std::nothrow) AirPressure();
  RegisterAffector(affector);
  return affector;
}

GENERATOR* CreateGenerator(const char16_t* textureName)
{
  GENERATOR* generator = new (std::nothrow) GENERATOR(textureName);
  RegisterGenerator(generator);
  return generator;
}
} // namespace GRPPARTICLE
