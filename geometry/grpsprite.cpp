/*
 * Plays a strip of texture frames on a single motionless particle, on top of the base generator.
 * Initialise derives the frame count from the texture, Age moves the position on and ends the
 * play, and SetParticleUniforms hands the current state to the program.
 */
#include "geometry/grpsprite.h"

#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"

GRPSPRITE::GRPSPRITE(const char16_t* textureName) : GENERATOR(textureName)
{
  // The play position belongs to the sprite, not the particle, so a second particle would advance
  // it twice per step.
  poolSize = 1;
}

bool GRPSPRITE::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  // Being hidden is reported as success, not as a failed draw.
  return visible ? GENERATOR::Draw(view, viewProjection, projection) : true;
}

void GRPSPRITE::SetupProgram()
{
  program = GRPSHADERLIBRARY::GetProgram(u"Sprite");
}

void GRPSPRITE::SetParticleUniforms(GRPPARTICLE::PARTICLE* particle)
{
  GENERATOR::SetParticleUniforms(particle);
  program->SetUniformFloat4("offset", offsetX, offsetY, offsetZ, 1.0f);
  program->SetUniformFloat("size", size);
  program->SetUniformFloat("nframes", (float)frameCount);
  program->SetUniformFloat("frame", frame);
  program->SetUniformVector2("textureSize0", texture ? texture->GetWidth() : 0.0f,
                             texture ? texture->GetHeight() : 0.0f);
}

void GRPSPRITE::AfterSpawn(GRPPARTICLE::PARTICLE* particle)
{
  particle->velocity = GRPVECTOR(0.0f, 0.0f, 0.0f);
}

void GRPSPRITE::Initialise()
{
  GENERATOR::Initialise();
  frame = 0.0f;
  // Without a texture, or with width 0, the strip is one frame.
  float width = texture ? texture->GetWidth() : 0.0f;
  // A 64 by 256 texture gives 4 frames; one wider than high truncates to 0 and is raised to 1
  // below.
  int32_t frames = width > 0.0f ? (int32_t)(texture->GetHeight() / width) : 1;
  frameCount = frames >= 1 ? frames : 1;
}

void GRPSPRITE::Age(GRPPARTICLE::PARTICLE* particle)
{
  GENERATOR::Age(particle);
  particle->velocity = GRPVECTOR(0.0f, 0.0f, 0.0f);
  frame += frameSpeed;
  // The position runs from 0 to 1 over the strip, whatever the frame count. At speed 0.25 the
  // fifth call reaches 1.25, and with one repeat left the sprite then hides and notifies.
  if (repeatsLeft == -1 || frame <= 1.0f)
    return;
  repeatsLeft--;
  if (repeatsLeft)
    return;
  visible = false;
  GRPSUBJECT::Notify(GRPSPRITE_EVENT_FINISHED);
}

void GRPSPRITE::SetOffset(float x, float y, float z)
{
  offsetX = x;
  offsetY = y;
  offsetZ = z;
}
