#ifndef MOPRA_ENTITY_MOPRAPARTICLEINSTANCEDGENERATOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEINSTANCEDGENERATOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "entity/mopraparticlegenerator.h"

namespace MOPRA
{
namespace PARTICLE
{
// Steps its pool in memory, uploads it to one GL buffer per update and
// draws every record with one instanced draw (program "instanced_particle").
// The public record list only receives the records that carry a hit.
class INSTANCEDGENERATOR : public GENERATOR
{
public:
  // A new generator with that texture name, in the generator list.
  static INSTANCEDGENERATOR* Create(const std::string& textureName);
  ~INSTANCEDGENERATOR() override;

  bool Draw() override;
  bool Update() override;
  void CreateDefaultProgram() override;
  void Setup() override;

  // The pool as the GPU gets it.
  const std::vector<PARTICLEDATA>& GetPool() const { return pool; }
  uint32_t GetInstanceBuffer() const { return instanceBuffer; }
  uint32_t GetVertexArray() const { return vertexArray; }

private:
  void CreateBuffers();

  std::vector<PARTICLEDATA> pool;
  uint32_t instanceBuffer = 0;
  uint32_t vertexArray = 0;
  uint32_t dummyBuffer = 0;
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
