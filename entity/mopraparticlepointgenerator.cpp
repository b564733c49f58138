/*
 * Draws its live particles one at a time, each with its own uniforms, from a mesh of a single
 * point. Setup makes that mesh and the records, while emission and movement come from the base
 * class's Update.
 */
#include "entity/mopraparticlepointgenerator.h"

#include <GL/glew.h>

#include "entity/mopramesh.h"
#include "entity/mopraparticleprograms.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace PARTICLE
{
POINTGENERATOR* POINTGENERATOR::Create(const std::string& textureName)
{
  return Register(new POINTGENERATOR(), textureName);
}

void POINTGENERATOR::CreateDefaultProgram()
{
  SetProgram(PROGRAMLIBRARY::CreateProgram("particle", PARTICLEPROGRAMS::POINT_VERTEX,
                                           PARTICLEPROGRAMS::POINT_FRAGMENT));
}

void POINTGENERATOR::Setup()
{
  SetupMaterial();
  CreateDefaultProgram();
  ENTITY::SetColor(COLOR(1.0f, 1.0f, 1.0f, 1.0f));
  SetupFirstFrame();
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  // The vertex itself does not matter: the shader places the point by the "offset" uniform.
  SetMesh(MESH::CreatePointCloud(1, origin));
  poolSize = maxParticles;
  particles.assign(poolSize, PARTICLEDATA());
  for (PARTICLEDATA& particle : particles)
  {
    // Life 0 marks the record as free, so nothing is drawn until a spawn fills it.
    particle.life = 0.0f;
    particle.generator = this;
  }
  setUp = true;
  lastTime = Now();
}

bool POINTGENERATOR::Draw()
{
  if (!IsShown())
    return false;
  BeginDraw(false);
  MESH* mesh = GetMesh();
  if (GetProgram() && mesh)
    for (uint32_t i = 0; i < poolSize; i++)
    {
      if (particles[i].life <= 0.0f)
        continue;
      SetParticleUniforms(particles[i]);
      mesh->SetDrawMode(GL_POINTS);
      mesh->Draw();
    }
  EndDraw(false);
  return true;
}
} // namespace PARTICLE
} // namespace MOPRA
