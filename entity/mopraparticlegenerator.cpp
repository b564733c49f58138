#include "entity/mopraparticlegenerator.h"

#include "entity/mopraparticle.h"

namespace MOPRA
{
namespace PARTICLE
{
GENERATOR* GENERATOR::Create()
{
  GENERATOR* generator = new GENERATOR();
  GetGenerators().Add(generator);
  return generator;
}

} // namespace PARTICLE
} // namespace MOPRA
