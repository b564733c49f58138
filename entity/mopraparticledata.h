#ifndef MOPRA_ENTITY_MOPRAPARTICLEDATA_H
#define MOPRA_ENTITY_MOPRAPARTICLEDATA_H

#include <cstdint>

namespace MOPRA
{
class OBJECT;

namespace PARTICLE
{
class GENERATOR;

// One particle. The instanced generator hands the records to the GPU as they
// are: bytes 0-51 are read there (position, velocity, life, colour, size,
// rotation), the rest only on the CPU. A new record is all zero except decay.
struct PARTICLEDATA
{
  float position[3] = {0.0f, 0.0f, 0.0f};
  // Units per second.
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  // Live while above 0.
  float life = 0.0f;
  float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float size = 0.0f;
  float rotation = 0.0f;
  // Squared length of the position in view space.
  float cameraDistance = 0.0f;
  float previousPosition[3] = {0.0f, 0.0f, 0.0f};
  // Life lost per second at time scale 1.
  float decay = 1.0f;
  // Set by a collider; kept until the record hits again.
  OBJECT* hitObject = nullptr;
  GENERATOR* generator = nullptr;
  int32_t tag = 0;
  // Position of the record in the pool.
  int32_t index = 0;
};

// The bytes the GPU reads of each record.
const int PARTICLE_GPU_BYTES = 52;
} // namespace PARTICLE
} // namespace MOPRA

#endif
