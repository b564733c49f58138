#ifndef MOPRA_GEOMETRY_GRPPARTICLEGENERATOR_H
#define MOPRA_GEOMETRY_GRPPARTICLEGENERATOR_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "geometry/grpparticle.h"
#include "graphics/grpattacheable.h"
#include "graphics/grpscenesprite.h"

class GRPTEXTURE;

namespace GRPPARTICLE
{
class AFFECTOR;

const int GENERATOR_SUBJECT_TYPE = 39;
const int32_t GENERATOR_POOL_SIZE = 50;

// A fixed pool of particles: every update emits one at the node it hangs
// on (or the origin), moves the live ones, lets the affectors change them,
// ages them all and takes one sorting pass by depth. Each live particle is
// drawn as one textured GL point with the "Particle" program. The
// generator initialises itself (texture, program, buffers, pool) on its
// first ComputeMatrices, which also runs an update. A program GL refused to
// link draws nothing. Affectors are not owned.
class GENERATOR : public GRPSCENESPRITE, public GRPATTACHEABLE
{
public:
  explicit GENERATOR(const char16_t* textureName);
  ~GENERATOR() override;

  GRPSHADERPROGRAM* GetProgram() override { return program; }
  void SetProgram(GRPSHADERPROGRAM* value) override { program = value; }
  // Initialise on first use, Update, depths, then the matrices to the
  // program (the view is the model-view: particles live in world space).
  void ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                       const GRPMATRIX* projection) override;
  bool Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override;
  bool DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                GRPSHADERPROGRAM* overrideProgram) override;

  void Update() override;
  virtual void SetupProgram();
  virtual void SetParticleUniforms(PARTICLE* particle);
  virtual void AfterSpawn(PARTICLE* particle) { (void)particle; }
  // Searches from the slot found last (one index for the process) to the
  // end, then from 0; 0 when none is free.
  virtual int32_t FindFreeSlot();
  virtual void Spawn(PARTICLE* particle);
  virtual void Initialise();
  virtual void Age(PARTICLE* particle);
  virtual bool AddAffector(AFFECTOR* affector);

  KVECTOR<PARTICLE*>* GetParticles() { return &particles; }
  KVECTOR<AFFECTOR*>* GetAffectors() { return &affectors; }
  GRPTEXTURE* GetTexture() const { return texture; }
  bool IsInitialised() const { return initialised; }
  int32_t GetPoolSize() const { return poolSize; }
  GRPSTRING* GetTextureName() { return &textureName; }

  using GRPSUBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  void Move(PARTICLE* particle);
  void SortPass();
  void FreeBuffers();

  KVECTOR<PARTICLE*> particles;
  KVECTOR<AFFECTOR*> affectors;
  int32_t poolSize = GENERATOR_POOL_SIZE;
  GRPSHADERPROGRAM* program = nullptr;
  GRPTEXTURE* texture = nullptr;
  uint32_t indexBuffer = 0;
  uint32_t vertexBuffer = 0;
  bool initialised = false;
  GRPMATRIX spareMatrix;
  GRPMATRIX modelViewMatrix;
  GRPMATRIX modelViewProjectionMatrix;
  GRPSTRING textureName;
};
} // namespace GRPPARTICLE

#endif
