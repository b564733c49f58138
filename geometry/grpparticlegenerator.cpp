/*
 * Simulates and draws a pool of particles that are reused rather than reallocated. ComputeMatrices
 * drives a frame: it sets the generator up on first use, runs Update, then stores the depths and
 * sends the matrices; Draw relies on all of that, so it must come second, as in DrawPass. Because
 * depths are stored after Update, each sorting pass works with those of the frame before. The
 * search position for free slots is shared by all generators.
 */
#include "geometry/grpparticlegenerator.h"

#include <cmath>   // sinf, cosf
#include <cstdlib> // rand
#include <new>     // std::nothrow

#include "geometry/grpparticleaffector.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"

namespace GRPPARTICLE
{
namespace
{
// The slot FindFreeSlot found last, shared by every generator.
int32_t lastFreeSlot = 0;

// A start value from the 15-bit generator, as the engine's arithmetic
// assumes RAND_MAX 32767.
float RandomAngle()
{
  // The mask keeps 0 to 32767, so the angle runs from 0 to 327.67 radians in steps of 0.01.
  return (float)(rand() & 0x7FFF) / 100.0f;
}
} // namespace

GENERATOR::GENERATOR(const char16_t* textureName)
{
  SetSubjectType(GENERATOR_SUBJECT_TYPE);
  priority = 200;
  this->textureName.Set(textureName ? textureName : u"");
}

GENERATOR::~GENERATOR()
{
  particles.DeleteContents();
  FreeBuffers();
}

void GENERATOR::FreeBuffers()
{
  if (vertexBuffer)
    GRPGL::DeleteBuffer(&vertexBuffer);
  if (indexBuffer)
    GRPGL::DeleteBuffer(&indexBuffer);
  // Zeroed names make a second call harmless, which Initialise relies on when it runs again.
  vertexBuffer = indexBuffer = 0;
}

bool GENERATOR::Notify(int event, GRPSUBJECT* subject)
{
  // The texture is cast to its subject base first, since that part may lie at another address than
  // the texture itself. Draw skips binding once the pointer is null.
  if (event == GRPSUBJECT_EVENT_DELETED && texture && subject == static_cast<GRPSUBJECT*>(texture))
    texture = nullptr;
  GRPATTACHEABLE::Notify(event, subject);
  return true;
}

void GENERATOR::Initialise()
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  texture = library->FindTexture(textureName.Get());
  if (!texture)
    texture = library->LoadTexture(textureName.Get());
  // The library's picture is watched (its user may delete it), or not used.
  if (texture && !GRPOBSERVING::Watch(this, texture))
    texture = nullptr;
  SetupProgram();

  // Each particle is drawn as the first point of this buffer.
  static const float vertices[6 * 4] = {};
  static const uint32_t indices[6] = {0, 1, 2, 1, 2, 3};
  FreeBuffers();
  GRPGL::GenBuffer(&vertexBuffer);
  // The attribute pointer set below refers to the buffer bound here, so the binding must come
  // first. Its stride of 16 bytes is four floats.
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  GRPGL::BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
  GRPGL::GenBuffer(&indexBuffer);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  GRPGL::BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
  GRPGL::SetVertexAttribPointer(0, 4, GL_FLOAT, false, 16, 0);

  // Counting from the present size, a repeated call only tops the pool up. When memory runs out
  // the pool stays smaller, and the generator still counts as initialised.
  while (particles.size < (uint32_t)poolSize)
  {
    PARTICLE* particle = new (std::nothrow) PARTICLE();
    if (!particle || !particles.Add(particle))
    {
      delete particle;
      break;
    }
  }
  initialised = true;
}

void GENERATOR::SetupProgram()
{
  program = GRPSHADERLIBRARY::GetProgram(u"Particle");
}

// With 50 particles and a last slot of 20, slots 20 to 49 are tried, then 0 to 19.
int32_t GENERATOR::FindFreeSlot()
{
  int32_t count = (int32_t)particles.size;
  // Another generator with a larger pool may have left an index past this one's end.
  int32_t from = lastFreeSlot < count ? lastFreeSlot : 0;
  for (int32_t pass = 0; pass < 2; pass++)
    for (int32_t i = pass ? 0 : from; i < (pass ? from : count); i++)
      if (particles.data[i] && particles.data[i]->life <= 0.0f)
        return lastFreeSlot = i;
  // Slot 0 is then respawned although its particle still lives. At a decay of 0.01 a particle
  // lasts about 100 updates while one is emitted in each, so a pool of 50 does run out.
  return 0;
}

void GENERATOR::Spawn(PARTICLE* particle)
{
  particle->color = GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
  particle->position = parent ? parent->GetWorldPosition() : GRPVECTOR(0.0f, 0.0f, 0.0f);
  particle->life = 1.0f;
  particle->decay = 0.01f;
  float r1 = RandomAngle(), r2 = RandomAngle(), r3 = RandomAngle();
  // Sine and cosine keep each axis within 0.1 units per update.
  particle->velocity = GRPVECTOR(sinf(r3), cosf(r2), sinf(r1)) * 0.1f;
  // Called last, so an override can replace any start value set above.
  AfterSpawn(particle);
}

void GENERATOR::Age(PARTICLE* particle)
{
  particle->life -= particle->decay;
  // Size grows as life falls: life 0.99 gives 0.01, life 0.25 gives 0.75.
  particle->size = 1.0f - particle->life;
}

void GENERATOR::Move(PARTICLE* particle)
{
  // The step comes before the affectors, so a velocity they change first shows in the next update.
  particle->position += particle->velocity;
  for (uint32_t a = 0; a < affectors.size; a++)
    if (affectors.data[a])
      affectors.data[a]->Apply(particle);
  // Set after the affectors, so life decides the alpha whatever they wrote there.
  particle->color.SetAlpha(particle->life);
}

// A pass carries the greatest depth to the end, and full order may take several updates: 3, 2, 1
// becomes 2, 1, 3 and then 1, 2, 3.
void GENERATOR::SortPass()
{
  // One pass of neighbour swaps: the deeper of two goes after the other.
  for (uint32_t i = 0; i + 1 < particles.size; i++)
    if (particles.data[i]->depth > particles.data[i + 1]->depth)
    {
      PARTICLE* swap = particles.data[i];
      particles.data[i] = particles.data[i + 1];
      particles.data[i + 1] = swap;
    }
}

void GENERATOR::Update()
{
  // FindFreeSlot answers 0 for an empty pool too, which would index past the list.
  if (!particles.size)
    return;
  Spawn(particles.data[FindFreeSlot()]);
  for (uint32_t i = 0; i < particles.size; i++)
  {
    if (particles.data[i]->IsAlive())
      Move(particles.data[i]);
    // Dead particles age as well; a new one is moved and aged in the update that spawned it.
    Age(particles.data[i]);
  }
  SortPass();
}

bool GENERATOR::AddAffector(AFFECTOR* affector)
{
  return affector ? affectors.Add(affector) : false;
}

void GENERATOR::ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                const GRPMATRIX* projection)
{
  (void)viewProjection;
  if (!initialised)
    Initialise();
  // Runs before the program is checked, so the particles keep moving even while nothing can be
  // drawn.
  Update();
  // Without a view the matrix of the last call stays in force; the same holds for the projection
  // below.
  if (view)
    modelViewMatrix = *view;
  for (uint32_t i = 0; i < particles.size; i++)
    particles.data[i]->depth = modelViewMatrix.TransformPoint(particles.data[i]->position).GetLengthSquared();
  // GL would draw with whatever program it holds.
  if (!program || program->IsLinkFailed())
    return;
  // GL sets uniforms on the program in use, so it is made current first.
  GRPSHADERPROGRAM::Use(program);
  program->SetUniformMatrix("modelviewMat", modelViewMatrix.m);
  if (projection)
    modelViewProjectionMatrix.GetMultiplicationMatrix(*projection, modelViewMatrix);
  program->SetUniformMatrix("modelviewprojectionMat", modelViewProjectionMatrix.m);
}

void GENERATOR::SetParticleUniforms(PARTICLE* particle)
{
  const GRPVECTOR& p = particle->position;
  program->SetUniformFloat4("offset", p.x, p.y, p.z, 1.0f);
  program->SetUniformColor("color", particle->color);
  program->SetUniformFloat("size", particle->size);
}

bool GENERATOR::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  (void)view;
  (void)viewProjection;
  (void)projection;
  if (!program || !initialised || program->IsLinkFailed())
    return true;
  GRPSHADERPROGRAM::Use(program);
  if (texture)
    texture->Bind(0);
  GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
  GRPGL::EnablePointSprites();
  // Depth writes are off so that the blended points do not hide one another.
  GRPGL::SetDepthMask(false);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  GRPGL::SetVertexAttribPointer(0, 4, GL_FLOAT, false, 16, 0);
  for (uint32_t i = 0; i < particles.size; i++)
  {
    if (!particles.data[i]->IsAlive())
      continue;
    // Offset, colour and size are uniforms, hence one draw call per particle.
    SetParticleUniforms(particles.data[i]);
    GRPGL::DrawArrays(GL_POINTS, 1);
  }
  // Puts back fixed settings, depth writes on and blending off, not whatever the caller had.
  GRPGL::SetDepthMask(true);
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  GRPGL::DisablePointSprites();
  return true;
}

bool GENERATOR::DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                         GRPSHADERPROGRAM* overrideProgram)
{
  (void)overrideProgram;
  // The override program is ignored; the generator's own one draws in each pass.
  ComputeMatrices(view, viewProjection, projection);
  return Draw(view, viewProjection, projection);
}
} // namespace GRPPARTICLE
