/*
 * Steps a pool of particles in memory and draws it as instances of a single point. Setup, run by
 * the first Update, makes the pool and the GL buffers. After that Update emits, applies the
 * affectors, ages the records and uploads the whole pool, and Draw shows what the last upload
 * held. The records go to the GPU as they lie in memory, so the attribute set-up depends on the
 * layout of PARTICLEDATA and on the locations in the vertex shader.
 */
#include "entity/mopraparticleinstancedgenerator.h"

#include <cstddef> // offsetof

#include <GL/glew.h>

#include "entity/mopraparticleprograms.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace PARTICLE
{
namespace
{
// Bytes of the dummy vertex buffer (its content is never read).
const int DUMMY_BYTES = 124;

void InstanceAttribute(uint32_t location, int32_t floats, size_t offset)
{
  GRPGL::EnableVertexAttrib(location);
  // The stride is a whole record and the offset picks one field in it, so nothing has to be
  // repacked for the GPU. The divisor of 1 below moves to the next record once per instance.
  GRPGL::SetVertexAttribPointer(location, floats, GL_FLOAT, false, (int32_t)sizeof(PARTICLEDATA), offset);
  GRPGL::SetVertexAttribDivisor(location, 1);
}
} // namespace

INSTANCEDGENERATOR* INSTANCEDGENERATOR::Create(const std::string& textureName)
{
  return Register(new INSTANCEDGENERATOR(), textureName);
}

INSTANCEDGENERATOR::~INSTANCEDGENERATOR()
{
  if (vertexArray)
    GRPGL::DeleteVertexArray(vertexArray);
  if (dummyBuffer)
    GRPGL::DeleteBuffer(&dummyBuffer);
  if (instanceBuffer)
    GRPGL::DeleteBuffer(&instanceBuffer);
}

void INSTANCEDGENERATOR::CreateDefaultProgram()
{
  SetProgram(PROGRAMLIBRARY::CreateProgram("instanced_particle", PARTICLEPROGRAMS::INSTANCED_VERTEX,
                                           PARTICLEPROGRAMS::INSTANCED_FRAGMENT));
}

void INSTANCEDGENERATOR::Setup()
{
  SetupMaterial();
  CreateDefaultProgram();
  SetupFirstFrame();
  // Fixed here for good: the buffer is made for this many records, and Update uploads the same
  // number.
  poolSize = maxParticles;
  PARTICLEDATA fresh;
  fresh.generator = this;
  fresh.tag = particleTag;
  particles.assign(poolSize, fresh);
  for (uint32_t i = 0; i < poolSize; i++)
    particles[i].index = (int32_t)i;
  // Both lists start out equal in size and order, so Update can use one index for both.
  pool = particles;
  CreateBuffers();
  setUp = true;
  // Read last, so the time spent on set-up does not count as elapsed.
  lastTime = Now();
}

void INSTANCEDGENERATOR::CreateBuffers()
{
  vertexArray = GRPGL::GenVertexArray();
  // The vertex array records the attribute settings and the buffer bound at the time of each, so
  // Draw has to bind nothing else.
  GRPGL::BindVertexArray(vertexArray);
  GRPGL::GenBuffer(&dummyBuffer);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, dummyBuffer);
  GRPGL::BufferData(GL_ARRAY_BUFFER, DUMMY_BYTES, nullptr, GL_STATIC_DRAW);
  GRPGL::EnableVertexAttrib(0);
  GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, 0, 0);
  GRPGL::SetVertexAttribDivisor(0, 0);
  GRPGL::GenBuffer(&instanceBuffer);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  GRPGL::BufferData(GL_ARRAY_BUFFER, (intptr_t)(pool.size() * sizeof(PARTICLEDATA)),
                    pool.empty() ? nullptr : pool.data(), GL_DYNAMIC_DRAW);
  // The locations 1 to 6 must match the layout numbers in INSTANCED_VERTEX.
  InstanceAttribute(1, 3, offsetof(PARTICLEDATA, position));
  InstanceAttribute(2, 3, offsetof(PARTICLEDATA, color));
  InstanceAttribute(3, 1, offsetof(PARTICLEDATA, size));
  InstanceAttribute(4, 1, offsetof(PARTICLEDATA, life));
  InstanceAttribute(5, 3, offsetof(PARTICLEDATA, velocity));
  InstanceAttribute(6, 1, offsetof(PARTICLEDATA, rotation));
  GRPGL::UnbindVertexArray();
}

bool INSTANCEDGENERATOR::Update()
{
  if (!setUp)
    Setup();
  StepClock();
  PrepareAffectors();
  if (enabled && poolSize != 0)
  {
    emissionCredit += (float)elapsed / 1000.0f * emissionRate;
    // Floor 1 makes a particle wait for more than a full unit: a credit of 1.0 spawns none, and
    // 1.5 spawns one and leaves 0.5.
    Emit(pool.data(), 1.0f);
  }
  for (uint32_t i = 0; i < poolSize; i++)
  {
    PARTICLEDATA& particle = pool[i];
    if (particle.life > 0.0f)
    {
      // The affectors run before the copy below, so the list gets the record as it was at the hit,
      // before it ages and moves.
      ApplyAffectors(particle);
      // The list keeps the last hit of each record for the game's read-back.
      if (particle.hitObject)
        particles[i] = particle;
    }
    // Free records pass through as well. UpdateParticle sets a life that falls below zero back to
    // 0, with size 0.
    UpdateParticle(particle, elapsed, GetParticleTimeScale());
  }
  if (instanceBuffer && poolSize)
  {
    GRPGL::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    GRPGL::BufferSubData(GL_ARRAY_BUFFER, 0, pool.data(), (intptr_t)(poolSize * sizeof(PARTICLEDATA)));
  }
  return true;
}

bool INSTANCEDGENERATOR::Draw()
{
  if (!IsShown())
    return false;
  BeginDraw(true);
  if (PROGRAM* program = GetProgram())
  {
    SendAngleOffset(program);
    if (vertexArray && poolSize)
    {
      GRPGL::BindVertexArray(vertexArray);
      // One vertex, repeated once per record. Records with life 0 are drawn too, but their alpha
      // is 0 and the fragment shader discards them.
      GRPGL::DrawArraysInstanced(GL_POINTS, 0, 1, (int32_t)poolSize);
      GRPGL::UnbindVertexArray();
    }
  }
  EndDraw(true);
  return true;
}
} // namespace PARTICLE
} // namespace MOPRA
