/*
 * Runs the work that the kinds of particle emitter share: emission, ageing, movement and the GL
 * state for drawing. Update has the pool made on its first call, steps the clock, turns the
 * elapsed time into emission credit, spends that credit on records, lets the affectors act and
 * then ages and moves the live particles. A record counts as free once its life is 0 or less, and
 * spawning reuses records in place, so the pool does not grow. The kinds draw between BeginDraw
 * and EndDraw.
 */
#include "entity/mopraparticlegenerator.h"

#include <chrono> // steady_clock
#include <cmath>
#include <cstdlib> // rand

#include "entity/mopracamera.h"
#include "entity/mopramaterial.h"
#include "entity/mopranode.h"
#include "entity/mopraparticle.h"
#include "entity/mopraparticleaffector.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "images/mopraimage.h"

namespace MOPRA
{
namespace PARTICLE
{
namespace
{
const float PI = 3.14159265f;

int64_t SteadyNanoseconds()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A random value in 0..1 from 15 bits of rand (RAND_MAX is 2^31-1 here).
float Random01()
{
  // Both ends can occur: 0 gives 0.0 and 32767 gives 1.0.
  return (float)(rand() & 0x7FFF) / 32767.0f;
}

} // namespace

GENERATOR::CLOCK GENERATOR::clock = SteadyNanoseconds;

GENERATOR::GENERATOR()
{
  ENTITY::SetProgram(nullptr);
}

void GENERATOR::AddToList(GENERATOR* generator)
{
  GetGenerators().Add(generator);
}

void GENERATOR::SetClock(CLOCK value)
{
  clock = value ? value : SteadyNanoseconds;
}

int64_t GENERATOR::Now()
{
  return clock();
}

void GENERATOR::SetColor(float red, float green, float blue)
{
  // The caller gives three channels, so the alpha set earlier is carried over.
  const COLOR& old = ENTITY::GetColor();
  ENTITY::SetColor(COLOR(red, green, blue, old.GetAlpha()));
}

void GENERATOR::AddAffector(AFFECTOR* affector)
{
  // Null is dropped here because the loops over the list call its entries without a check.
  if (!affector)
    return;
  affector->SetOwner(this);
  affectors.Add(affector);
}

//---- set-up and clock

void GENERATOR::SetupMaterial()
{
  // The name is settled before it is used for loading. A material set beforehand is kept, and the
  // texture name then loads nothing.
  if (textureName.empty())
    textureName = "particle.png";
  if (!ENTITY::GetMaterial())
    ENTITY::SetMaterial(TEXTURECACHE::GetInstance()->LoadMaterial(textureName));
}

TEXTURE* GENERATOR::GetSpriteTexture()
{
  MATERIAL* material = ENTITY::GetMaterial();
  if (!material)
    return nullptr;
  auto found = material->textures.find(MATERIAL_SLOT_ALBEDO);
  return found == material->textures.end() ? nullptr : found->second;
}

void GENERATOR::SetupFirstFrame()
{
  if (TEXTURE* texture = GetSpriteTexture())
    texture->SetFrame((int32_t)firstFrame);
}

void GENERATOR::StepClock()
{
  // The matrices come first because SpawnParticle takes its origin and direction from the node's
  // world matrix.
  UpdateNodeMatrices();
  const int64_t now = clock();
  // The difference is cut to whole milliseconds before the speed scales it: 16,700,000 ns at speed
  // 2 give 16 * 2 = 32. The cap keeps the conversion to int64_t in range, and a value that is not
  // a number fails the comparison and gives 0.
  const float scaled = (float)((now - lastTime) / 1000000) * speed;
  // A negative speed (or a clock going back) would hand on a negative time.
  elapsed = scaled > 0.0f ? (int64_t)std::fmin(scaled, 1e15f) : 0;
  lastTime = now;
  // BeginDraw reads this frame time back to set the material's frame.
  SetFrameTime(firstFrame);
}

//---- update

bool GENERATOR::Update()
{
  if (!setUp)
    Setup();
  StepClock();
  CAMERA* camera = CAMERA::GetCurrent();
  for (PARTICLEDATA& particle : particles)
  {
    // Without a camera the distances keep their last values.
    if (!camera)
      break;
    GRPVECTOR v = camera->GetViewMatrix().TransformPoint(
        GRPVECTOR(particle.position[0], particle.position[1], particle.position[2]));
    // The square is enough, since the pass at the end only compares: a view position of (3, 4, 0)
    // gives 25. It is taken before the particles move, so the order follows the positions at the
    // start of the update.
    particle.cameraDistance = v.x * v.x + v.y * v.y + v.z * v.z;
  }
  PROGRAM* program = GetProgram();
  PROGRAM::UseProgram(program);
  // Without a program nothing is emitted, aged or moved. The clock has been stepped already, so
  // this time is not made up for later.
  if (!program)
    return true;
  if (enabled && poolSize != 0 && !particles.empty())
  {
    // A rate of 50 a second over 20 ms adds 50 / 1000 * 20 = 1 credit, which is one particle.
    emissionCredit += emissionRate / 1000.0f * (float)elapsed;
    Emit(particles.data(), 0.0f);
  }
  PrepareAffectors();
  for (uint32_t i = 0; i < poolSize; i++)
  {
    if (particles[i].life <= 0.0f)
      continue;
    // Affectors act before the move, so a velocity they change counts in the same update.
    ApplyAffectors(particles[i]);
    UpdateParticle(particles[i], elapsed, particleTimeScale);
  }
  // One pass a frame moves the records towards ascending distance.
  for (uint32_t i = 0; i + 1 < poolSize; i++)
    if (particles[i].cameraDistance > particles[i + 1].cameraDistance)
      std::swap(particles[i], particles[i + 1]);
  return true;
}

void GENERATOR::Emit(PARTICLEDATA* records, float floor)
{
  uint32_t spawned = 0;
  // With floor 0 a credit of 2.5 spawns three and leaves -0.5, a debt that later updates pay off.
  // With floor 1 it spawns two and keeps 0.5.
  while (emissionCredit > floor)
  {
    // More than a pool a frame would only take over what was just made.
    if (spawned++ == poolSize)
    {
      // The rest of the credit is dropped, so a long pause does not cause bursts in the updates
      // that follow. The check comes before the spawn, which also ends the loop at once for an
      // empty pool.
      emissionCredit = floor;
      break;
    }
    SpawnParticle(records[FindFreeParticle(records)]);
    emissionCredit -= 1.0f;
  }
}

void GENERATOR::PrepareAffectors()
{
  for (uint32_t i = 0; i < affectors.size; i++)
    affectors.data[i]->Prepare();
}

void GENERATOR::ApplyAffectors(PARTICLEDATA& particle)
{
  for (uint32_t i = 0; i < affectors.size; i++)
    affectors.data[i]->Apply(particle);
}

uint32_t GENERATOR::FindFreeParticle(PARTICLEDATA* records)
{
  const uint32_t n = poolSize;
  if (n == 0 || !records)
    return 0;
  if (lastUsed >= n)
    lastUsed = 0;
  float smallest = records[0].life;
  uint32_t candidate = 0;
  for (uint32_t step = 0; step < n; step++)
  {
    // The search runs round the pool from the last record found: with four records and lastUsed 3
    // it visits 3, 0, 1, 2.
    const uint32_t i = (lastUsed + step) % n;
    if (records[i].life < smallest)
    {
      smallest = records[i].life;
      candidate = i;
    }
    if (records[i].life <= 0.0f)
    {
      lastUsed = i;
      return i;
    }
  }
  // No record is free, so the particle with the least life will be overwritten. The next search
  // starts from it.
  lastUsed = candidate;
  return candidate;
}

// The generator, index and tag are not written here, so what Setup stored in them outlasts the
// reuse of a record.
void GENERATOR::SpawnParticle(PARTICLEDATA& particle)
{
  const COLOR& color = ENTITY::GetColor();
  particle.color[0] = color.GetRed();
  particle.color[1] = color.GetGreen();
  particle.color[2] = color.GetBlue();
  particle.life = life;
  // Life falls by the decay per second: a life of 1 at time scale 1 lasts ten seconds of scaled
  // time.
  particle.decay = 0.1f;
  particle.hitObject = nullptr;
  GRPMATRIX world(1);
  if (NODE* node = GetNode())
    world = node->GetWorldMatrix();
  GRPVECTOR origin = world.Transform(0.0f, 0.0f, 0.0f, 1.0f);
  particle.position[0] = origin.x;
  particle.position[1] = origin.y;
  particle.position[2] = origin.z;
  // A fresh particle has not moved: no segment from where the record was.
  for (int i = 0; i < 3; i++)
    particle.previousPosition[i] = particle.position[i];

  // A direction in the cone of the spread angle about the local y axis.
  const float c = std::cos(spreadAngle * PI / 180.0f);
  const float u1 = Random01();
  const float u2 = Random01();
  // A height drawn evenly between c and 1 spreads the directions evenly over the cap of the unit
  // sphere. A spread of 90 degrees gives c = 0 and so the upper half of the sphere.
  const float y = c + (1.0f - c) * u1;
  const float phi = 2.0f * 3.141592f * u2;
  // Rounding can lift y just above 1, and the square root of a negative number would spoil the
  // velocity.
  const float s = std::sqrt(std::fmax(0.0f, 1.0f - y * y));
  GRPVECTOR direction = world.TransformDirection(GRPVECTOR(s * std::cos(phi), y, s * std::sin(phi)));
  const float length =
      std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  // The world matrix may scale the direction, so its length is measured again. A node scaled to
  // zero gives a particle at rest instead of a division by zero.
  const float scale = length > 0.0f ? speed / length : 0.0f;
  particle.velocity[0] = direction.x * scale;
  particle.velocity[1] = direction.y * scale;
  particle.velocity[2] = direction.z * scale;
  particle.size = size;
  // Comes last, so an override sees the finished record and can change what was set above.
  OnSpawn(particle);
}

void GENERATOR::UpdateParticle(PARTICLEDATA& particle, int64_t milliseconds, float timeScale)
{
  const float dt = (float)(milliseconds > 0 ? milliseconds : 0) / 1000.0f;
  particle.life -= timeScale * particle.decay * dt;
  // A particle that dies in this step stays where it was. Its life of exactly 0 marks the record
  // as free for FindFreeParticle.
  if (particle.life < 0.0f)
  {
    particle.life = 0.0f;
    particle.size = 0.0f;
    return;
  }
  for (int i = 0; i < 3; i++)
  {
    // Saved before the move, so the two positions are the ends of this step's path.
    particle.previousPosition[i] = particle.position[i];
    // Movement leaves out the time scale, while ageing, turning and growth use it.
    particle.position[i] += dt * particle.velocity[i];
  }
  particle.rotation += dt * timeScale * rotationSpeed;
  particle.size += timeScale * growth * dt;
}

//---- drawing

uint32_t GENERATOR::GetSpriteFrame(float particleLife, uint32_t count) const
{
  if (count == 0)
    return 0;
  // With 16 cells, frame speed 1 and first frame 0, a life of 0.5 gives cell 8. As life runs down,
  // the cells are passed from high to low.
  const float frame = frameSpeed * particleLife * (float)count + firstFrame;
  // Below zero or not a number: the first cell.
  if (!(frame >= 0.0f))
    return 0;
  // The cap of 4e9 still fits in 32 bits, so the conversion is defined for huge values. The
  // remainder then wraps the frame round the sheet.
  return (uint32_t)std::fmin(frame, 4e9f) % count;
}

void GENERATOR::SendAngleOffset(PROGRAM* program) const
{
  program->SetFloat("angleOffset", angleOffset * PI / 180.0f);
}

void GENERATOR::SetParticleUniforms(const PARTICLEDATA& particle)
{
  PROGRAM* program = GetProgram();
  if (!program)
    return;
  program->SetVector3("offset", particle.position[0], particle.position[1], particle.position[2]);
  SendAngleOffset(program);
  // The alpha sent is fixed at 1: the vertex shader of "particle" takes its alpha from life, which
  // makes the sprite fade.
  program->SetVector4("color", particle.color[0], particle.color[1], particle.color[2], 1.0f);
  program->SetFloat("size", particle.size);
  program->SetFloat("life", particle.life);
  TEXTURE* texture = GetSpriteTexture();
  // Without a sheet the texture matrix sent by BeginDraw stays in force.
  if (!texture || !texture->image || texture->image->matrices.size == 0)
    return;
  const uint32_t frame = GetSpriteFrame(particle.life, texture->image->matrices.size);
  SendPointMatrix(program, texture->image->matrices.data[frame]);
}

void GENERATOR::SendPointMatrix(PROGRAM* program, const GRPMATRIX& matrix)
{
  GRPMATRIX sent = matrix;
  // A positive v scale means the matrix expects v to run up, so v is replaced by 1 - v before it
  // applies. Other matrices are sent unchanged.
  if (matrix.m[5] > 0.0f)
  {
    GRPMATRIX down(1), over(1);
    down.BuildTranslationMatrix(0.0f, 1.0f, 0.0f);
    over.BuildScaleMatrix(1.0f, -1.0f, 1.0f);
    sent = matrix * (down * over);
  }
  PROGRAM::SetMatrixAt(program->GetLocation(PROGRAM::LOCATION_TEXTUREMATRIX), sent.m);
}

void GENERATOR::BeginDraw(bool alphaToCoverage)
{
  // The state is switched on before the check for a program, so EndDraw is due even when there is
  // none, and with the same flag.
  GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
  GRPGL::SetBlendFunction(GRPGL_BLEND_ALPHA);
  if (alphaToCoverage)
    GRPGL::SetAlphaToCoverage(true);
  GRPGL::EnablePointSprites();
  PROGRAM* program = GetProgram();
  PROGRAM::UseProgram(program);
  if (!program)
    return;
  if (MATERIAL* material = ENTITY::GetMaterial())
    material->SetFrame(GetFrameTime());
  MATERIAL::BindOnly(ENTITY::GetMaterial(), 0);
  TEXTURE* texture = GetSpriteTexture();
  const IMAGE* image = texture ? texture->image : nullptr;
  // Going through int32_t keeps a negative frame defined: -1 becomes 4294967295, which on four
  // cells gives cell 3.
  if (image && image->matrices.size)
    SendPointMatrix(program, image->matrices.data[(uint32_t)(int32_t)texture->frameValue % image->matrices.size]);
  else
    SendPointMatrix(program, GRPMATRIX(1));
  SetModelUniforms();
}

void GENERATOR::EndDraw(bool alphaToCoverage)
{
  if (alphaToCoverage)
    GRPGL::SetAlphaToCoverage(false);
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  GRPGL::DisablePointSprites();
}
} // namespace PARTICLE
} // namespace MOPRA
