// One frame of an instanced particle generator with 10,000 live particles
// at 640 x 480 (its Update and Draw, then glFinish) against raw GL doing the
// same work: the same records stepped in a plain array, one buffer upload
// and one instanced draw with the same program and texture. Every run of
// either starts from a new full pool made the same way and runs the same
// number of frames.
#include <malloc.h> // mallopt
#include <cmath>
#include <cstddef> // offsetof
#include <cstdlib> // srand
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/benchwindow.h"
#include "bench/benchworld.h"

#include "entity/mopramaterial.h"
#include "entity/mopraparticle.h"
#include "entity/mopranode.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "entity/mopratexture.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"

namespace
{
const int WIDTH = 640;
const int HEIGHT = 480;
const uint32_t PARTICLES = 10000;
// Milliseconds per frame on the driven clock.
const int64_t FRAME_MS = 16;
// Frames measured: about ten seconds of flight.
const int FRAMES = 600;

using MOPRA::PARTICLE::PARTICLEDATA;

int64_t now = 0;
int64_t Clock()
{
  return now;
}

// llvmpipe allocates and frees large buffers every frame; with glibc's
// moving thresholds they went back to the kernel every frame or not
// depending on what the process had freed before, which swung either
// benchmark by a factor of five. Set before the window opens.
bool FixMallocThresholds()
{
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}
const bool mallocFixed = FixMallocThresholds();

void WriteCamera()
{
  GRPMATRIX projection, view;
  projection.BuildPerspectiveMatrix(45.0f, (float)WIDTH / HEIGHT, 0.1f, 100.0f);
  view.BuildLookAtMatrix(GRPVECTOR(0, 0, 30), GRPVECTOR(0, 0, 0), GRPVECTOR(0, 1, 0));
  WriteCameraBlock(projection, view, 0, 0, 20);
}

bool Build(BENCHWORLD&)
{
  GRPGL::SetViewportRect(0, 0, WIDTH, HEIGHT);
  WriteCamera();
  MOPRA::PARTICLE::GENERATOR::SetClock(Clock);
  return true;
}

BENCHWORLD bench(WIDTH, HEIGHT, Build);

// A new generator, the only one, with its pool full and emission stopped,
// made the same way each time (the same clock and random draws) so that
// every run of a benchmark starts from the same records.
MOPRA::PARTICLE::INSTANCEDGENERATOR* FullGenerator()
{
  MOPRA::PARTICLE::DeleteAll();
  now = 0;
  srand(1);
  auto* g = MOPRA::PARTICLE::INSTANCEDGENERATOR::Create("rgba(1,0.5,0,1)");
  g->CreateNode();
  g->SetMaxParticles(PARTICLES);
  g->SetSpreadAngle(180);
  g->SetSize(0.5f);
  g->SetGrowth(0);
  g->SetLife(1000.0f);
  // The pool fills in about a second of frames, then emission stops.
  g->SetEmissionRate((float)PARTICLES);
  g->Update();
  while (true)
  {
    now += FRAME_MS * 1000000;
    g->Update();
    uint32_t live = 0;
    for (const PARTICLEDATA& p : g->GetPool())
      live += p.life > 0.0f;
    if (live == PARTICLES)
      break;
  }
  g->SetEnabled(false);
  g->Draw();
  glFinish();
  return g;
}

void ThroughTheGenerator(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  MOPRA::PARTICLE::INSTANCEDGENERATOR* g = FullGenerator();
  bench.Frames(state, [g] {
    now += FRAME_MS * 1000000;
    g->Update();
    g->Draw();
  });
  state.counters["covered"] = bench.GetCoveredPixels();
  state.SetItemsProcessed(state.iterations() * (int64_t)PARTICLES);
}

// What the generator does to a record in one step, written out.
void Step(PARTICLEDATA& p, float dt)
{
  p.life -= p.decay * dt;
  if (p.life < 0.0f)
  {
    p.life = 0.0f;
    p.size = 0.0f;
    return;
  }
  for (int i = 0; i < 3; i++)
  {
    p.previousPosition[i] = p.position[i];
    p.position[i] += dt * p.velocity[i];
  }
}

void RawGL(benchmark::State& state)
{
  if (!bench.Use(state))
    return;
  MOPRA::PARTICLE::INSTANCEDGENERATOR* g = FullGenerator();
  std::vector<PARTICLEDATA> records = g->GetPool();
  const GLuint program = (GLuint)g->GetProgram()->GetID();
  const GLint matrixAt = g->GetProgram()->GetLocation(MOPRA::PROGRAM::LOCATION_TEXTUREMATRIX);
  const GLint modelAt = g->GetProgram()->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL);
  const GLint angleAt = g->GetProgram()->GetUniformLocation("angleOffset");
  const GLuint texture = g->GetMaterial()->textures[0]->GetGLTexture();
  GLuint vertexArray = 0, buffer = 0, dummy = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(1, &dummy);
  glBindBuffer(GL_ARRAY_BUFFER, dummy);
  glBufferData(GL_ARRAY_BUFFER, 124, nullptr, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(records.size() * sizeof(PARTICLEDATA)), records.data(),
               GL_DYNAMIC_DRAW);
  const struct
  {
    GLuint location;
    GLint floats;
    size_t offset;
  } attributes[] = {{1, 3, offsetof(PARTICLEDATA, position)}, {2, 3, offsetof(PARTICLEDATA, color)},
                    {3, 1, offsetof(PARTICLEDATA, size)},     {4, 1, offsetof(PARTICLEDATA, life)},
                    {5, 3, offsetof(PARTICLEDATA, velocity)}, {6, 1, offsetof(PARTICLEDATA, rotation)}};
  for (const auto& a : attributes)
  {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, sizeof(PARTICLEDATA), (void*)a.offset);
    glVertexAttribDivisor(a.location, 1);
  }
  glBindVertexArray(0);
  const GRPMATRIX identity(1);
  const float dt = FRAME_MS / 1000.0f;
  bench.Frames(state, [&] {
    for (PARTICLEDATA& p : records)
      Step(p, dt);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(records.size() * sizeof(PARTICLEDATA)), records.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    glUseProgram(program);
    glUniform1f(angleAt, 0.0f);
    glUniformMatrix4fv(matrixAt, 1, GL_FALSE, identity.m);
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, identity.m);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vertexArray);
    glDrawArraysInstanced(GL_POINTS, 0, 1, (GLsizei)records.size());
    glBindVertexArray(0);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_PROGRAM_POINT_SIZE);
  });
  state.counters["covered"] = bench.GetCoveredPixels();
  // Leave GL as the engine's cache believes it to be.
  GRPGL::UseProgramForced(program);
  GRPGL::UnbindVertexArray();
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
  glDeleteBuffers(1, &dummy);
  glDeleteVertexArrays(1, &vertexArray);
  state.SetItemsProcessed(state.iterations() * (int64_t)records.size());
}
} // namespace

BENCHMARK(RawGL)->Unit(benchmark::kMillisecond)->Iterations(FRAMES);
BENCHMARK(ThroughTheGenerator)->Unit(benchmark::kMillisecond)->Iterations(FRAMES);
