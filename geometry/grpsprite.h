#ifndef MOPRA_GEOMETRY_GRPSPRITE_H
#define MOPRA_GEOMETRY_GRPSPRITE_H

#include <cstdint>

#include "geometry/grpparticlegenerator.h"

// Sent when a sprite has used up its repeats and hides.
const int GRPSPRITE_EVENT_FINISHED = 20;

// A generator of one still particle that plays a vertical strip of frames
// (the texture's height over its width) with the "Sprite" program, drawn
// at its offset. When its repeats are used up it hides and tells its
// observers (event 20); repeats -1 plays for ever.
class GRPSPRITE : public GRPPARTICLE::GENERATOR
{
public:
  explicit GRPSPRITE(const char16_t* textureName);

  bool Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override;
  void SetupProgram() override;
  void SetParticleUniforms(GRPPARTICLE::PARTICLE* particle) override;
  void AfterSpawn(GRPPARTICLE::PARTICLE* particle) override;
  void Initialise() override;
  void Age(GRPPARTICLE::PARTICLE* particle) override;
  virtual void SetOffset(float x, float y, float z);

  void SetRepeats(int32_t value) { repeatsLeft = value; }
  int32_t GetRepeats() const { return repeatsLeft; }
  int32_t GetFrameCount() const { return frameCount; }
  float GetFrame() const { return frame; }
  void SetFrameSpeed(float value) { frameSpeed = value; }
  void SetSize(float value) { size = value; }
  bool IsVisible() const { return visible; }

private:
  int32_t frameCount = 1;
  float frame = 0.0f;
  float frameSpeed = 0.1f;
  float size = 1.0f;
  int32_t repeatsLeft = 1;
  bool visible = true;
  float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
};

#endif
