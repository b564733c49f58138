#ifndef MOPRA_ENTITY_MOPRAPARTICLEGENERATOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEGENERATOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "entity/mopraentity.h"
#include "entity/mopraparticledata.h"
#include "foundation/kvector.h"

namespace MOPRA
{
class TEXTURE;

namespace PARTICLE
{
class AFFECTOR;

// An entity that emits particles from its node at a rate, moves and ages
// them, lets its affectors act on the live ones and draws them as textured
// point sprites. The pool is made by the first Update (Setup); from then on
// the pool size is fixed whatever SetMaxParticles says. Generators made by
// Create are in the process-wide generator list until PARTICLE::DeleteAll.
class GENERATOR : public ENTITY
{
public:
  // Nanoseconds of a monotonic clock.
  using CLOCK = int64_t (*)();

  GENERATOR();
  ~GENERATOR() override = default;

  bool Draw() override = 0;
  bool Update() override;

  virtual void SetEnabled(bool on) { enabled = on; }
  virtual void SetProgram(PROGRAM* value) { ENTITY::SetProgram(value); }
  virtual void CreateDefaultProgram() = 0;
  virtual void SetMaterial(MATERIAL* value) { ENTITY::SetMaterial(value); }
  virtual void SetTexture(const std::string& name) { textureName = name; }
  virtual MATERIAL* GetMaterial() { return ENTITY::GetMaterial(); }
  virtual void Setup() = 0;
  virtual PROGRAM* GetProgram() { return ENTITY::GetProgram(); }
  // "offset", "angleOffset", "color", "size", "life" and the sprite frame's
  // "texturematrix" of the generator's program.
  virtual void SetParticleUniforms(const PARTICLEDATA& particle);
  virtual void OnSpawn(PARTICLEDATA&) {}
  virtual void SetParticleTag(int32_t tag) { particleTag = tag; }
  // A record whose life is over, searched from the last one found; when all
  // live, the one with the least life.
  virtual uint32_t FindFreeParticle(PARTICLEDATA* records);
  virtual void SpawnParticle(PARTICLEDATA& particle);
  virtual void UpdateParticle(PARTICLEDATA& particle, int64_t milliseconds, float timeScale);
  virtual void AddAffector(AFFECTOR* affector);
  virtual void SetMaxParticles(uint32_t count) { maxParticles = count; }
  virtual void SetParticleTimeScale(float value) { particleTimeScale = value; }
  virtual float GetParticleTimeScale() { return particleTimeScale; }
  virtual void SetSpeed(float value) { speed = value; }
  virtual float GetSpeed() { return speed; }
  virtual void SetFrame(float value) { firstFrame = value; }
  virtual void SetFrameSpeed(float value) { frameSpeed = value; }
  virtual float GetFrameSpeed() { return frameSpeed; }
  virtual void SetSpreadAngle(float degrees) { spreadAngle = degrees; }
  virtual void SetAngleOffset(float degrees) { angleOffset = degrees; }
  virtual void SetRotationSpeed(float value) { rotationSpeed = value; }
  virtual void SetSize(float value) { size = value; }
  virtual void SetGrowth(float value) { growth = value; }
  virtual void SetLife(float value) { life = value; }
  virtual void SetEmissionRate(float perSecond) { emissionRate = perSecond; }
  virtual void SetColor(float red, float green, float blue);

  KVECTOR<AFFECTOR*>* GetAffectors() { return &affectors; }
  bool IsEnabled() const { return enabled; }
  bool IsSetUp() const { return setUp; }
  uint32_t GetMaxParticles() const { return maxParticles; }
  // Records of the pool made by Setup (0 before).
  uint32_t GetPoolSize() const { return poolSize; }
  int32_t GetParticleTag() const { return particleTag; }
  const std::string& GetTextureName() const { return textureName; }
  float GetSpreadAngle() const { return spreadAngle; }
  float GetAngleOffset() const { return angleOffset; }
  float GetRotationSpeed() const { return rotationSpeed; }
  float GetSize() const { return size; }
  float GetGrowth() const { return growth; }
  float GetLife() const { return life; }
  float GetEmissionRate() const { return emissionRate; }
  float GetFirstFrame() const { return firstFrame; }
  float GetEmissionCredit() const { return emissionCredit; }
  // Milliseconds of the last update, scaled by the speed (never negative).
  int64_t GetElapsed() const { return elapsed; }

  // Sprite cell of a particle of that life on a sheet of count cells.
  uint32_t GetSpriteFrame(float particleLife, uint32_t count) const;

  // Gives the new generator its texture name and lists it.
  template <class KIND> static KIND* Register(KIND* generator, const std::string& textureName)
  {
    generator->SetTexture(textureName);
    AddToList(generator);
    return generator;
  }

  // The clock every generator reads; null restores the steady clock.
  static void SetClock(CLOCK clock);
  static int64_t Now();

  // The records. The point generator keeps its pool here; the instanced one
  // copies a record of its pool here only while it carries a hit object.
  std::vector<PARTICLEDATA> particles;

protected:
  // Sends the angle offset, in radians, as "angleOffset" to the program.
  void SendAngleOffset(PROGRAM* program) const;
  // Sends a picture's texture matrix as "texturematrix" for point
  // coordinates, which run down from the point's top. A cell's or frame's
  // matrix takes v up from its bottom row, as meshes give it: the point's v
  // is turned over first.
  static void SendPointMatrix(PROGRAM* program, const GRPMATRIX& matrix);
  // Texture name ("particle.png" when empty) and the material of that name.
  void SetupMaterial();
  // The first texture's frame := the first frame (skipped without texture).
  void SetupFirstFrame();
  // The node's matrices (identity without node) and the clock.
  void StepClock();
  // Blending, material frame and bind, sprite texture, model uniforms.
  void BeginDraw(bool alphaToCoverage);
  void EndDraw(bool alphaToCoverage);
  // Spends the emission credit while above the floor, one particle per
  // unit, at most one pool's worth per update.
  void Emit(PARTICLEDATA* records, float floor);
  void PrepareAffectors();
  void ApplyAffectors(PARTICLEDATA& particle);
  // The slot-0 texture of the material, or null.
  TEXTURE* GetSpriteTexture();

  int32_t particleTag = 0;
  int64_t elapsed = 0;
  float emissionCredit = 0.0f;
  uint32_t lastUsed = 0;
  KVECTOR<AFFECTOR*> affectors;
  float spreadAngle = 360.0f;
  uint32_t maxParticles = 50;
  bool setUp = false;
  std::string textureName;
  int64_t lastTime = 0;
  float speed = 1.0f;
  float particleTimeScale = 1.0f;
  float frameSpeed = 1.0f;
  float firstFrame = 0.0f;
  float emissionRate = 1.0f;
  float growth = 1.0f;
  float life = 1.0f;
  float angleOffset = 0.0f;
  float rotationSpeed = 0.0f;
  float size = 1.0f;
  bool enabled = true;
  uint32_t poolSize = 0;

private:
  static void AddToList(GENERATOR* generator);

  static CLOCK clock;
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
