#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "geometry/grpparticlegenerator.h"
#include "geometry/grpsprite.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpshader.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "tests/support/testcamera.h"
#include "tests/support/gltestwindow.h"

using namespace GRPPARTICLE;

namespace
{
// A texture of w x h opaque white pixels in the material library.
void AddWhiteTexture(const char16_t* name, int w, int h)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (library->FindTexture(name))
    return;
  std::vector<uint8_t> pixels((size_t)w * (size_t)h * 4, 255);
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->Create(pixels.data(), 0, w, h, 4, 32, 0);
  texture->SetName(name);
  library->AddTexture(texture);
}

// A generator whose pool is large enough that no live particle is reused.
class LARGEPOOL : public GENERATOR
{
public:
  LARGEPOOL() : GENERATOR(u"particle-white") { poolSize = 200; }
};

class ParticleDraw : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    AddWhiteTexture(u"particle-white", 8, 8);
    GRPGL::SetDepthTest(false);
    GRPGL::SetCulling(false, GL_BACK, GL_CCW);
    GRPGL::SetColorMask(true, true, true, true, true);
    eye.Place(2.0f);
    view = eye.view;
    projection = eye.projection;
    viewProjection = eye.viewProjection;
  }

  static uint32_t Alive(GENERATOR& generator)
  {
    uint32_t n = 0;
    for (uint32_t i = 0; i < generator.GetParticles()->size; i++)
      n += generator.GetParticles()->data[i]->IsAlive();
    return n;
  }

  TESTCAMERA eye;
  GRPMATRIX view, projection, viewProjection;
};
} // namespace

TEST_F(ParticleDraw, OneParticlePerUpdateLivingAHundredUpdates)
{
  GENERATOR pool(u"particle-white");
  pool.ComputeMatrices(&view, &viewProjection, &projection); // initialises, one update
  ASSERT_TRUE(pool.IsInitialised());
  EXPECT_EQ(pool.GetParticles()->size, 50u);
  EXPECT_EQ(Alive(pool), 1u);
  for (int i = 0; i < 9; i++)
    pool.Update();
  EXPECT_EQ(Alive(pool), 10u);
  for (int i = 0; i < 50; i++)
    pool.Update();
  EXPECT_EQ(Alive(pool), 50u);

  LARGEPOOL large;
  large.ComputeMatrices(&view, &viewProjection, &projection);
  PARTICLE* first = nullptr;
  for (uint32_t i = 0; i < large.GetParticles()->size; i++)
    if (large.GetParticles()->data[i]->IsAlive())
      first = large.GetParticles()->data[i];
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->size, 0.01f, 1e-6f);
  int updates = 1;
  float lastSize = first->size;
  while (first->IsAlive() && updates < 200)
  {
    large.Update();
    updates++;
    if (first->IsAlive())
    {
      EXPECT_GT(first->size, lastSize);
      lastSize = first->size;
    }
  }
  EXPECT_GE(updates, 99);
  EXPECT_LE(updates, 101);
  EXPECT_GT(lastSize, 0.98f);
}

TEST_F(ParticleDraw, LitPointsWhereTheParticlesAre)
{
  GENERATOR generator(u"particle-white");
  generator.ComputeMatrices(&view, &viewProjection, &projection);
  for (int i = 0; i < 25; i++)
    generator.Update();
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(generator.DrawPass(&view, &viewProjection, &projection, nullptr));
  GLTESTWINDOW::WritePNG(TestOutPath("particles.png"));

  int checked = 0;
  for (uint32_t i = 0; i < generator.GetParticles()->size; i++)
  {
    const PARTICLE* p = generator.GetParticles()->data[i];
    // Points of ten pixels and more, well in front of the camera and inside
    // the view, lit by at least a tenth of white.
    if (!p->IsAlive() || p->size < 0.1f || p->life < 0.1f || p->position.z > 1.0f)
      continue;
    float sx = p->position.x / (2.0f - p->position.z), sy = p->position.y / (2.0f - p->position.z);
    if (sx < -0.9f || sx > 0.9f || sy < -0.9f || sy > 0.9f)
      continue;
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel((int)(128.0f + 128.0f * sx), (int)(128.0f + 128.0f * sy), rgba);
    EXPECT_GT(rgba[0], 10) << "particle " << i << " at " << sx << "," << sy;
    checked++;
  }
  EXPECT_GT(checked, 3);
}

// A program GL refuses to link draws no particle, even while another
// program is current in GL.
TEST_F(ParticleDraw, ProgramThatDoesNotLinkDrawsNothing)
{
  GENERATOR generator(u"particle-white");
  generator.ComputeMatrices(&view, &viewProjection, &projection);
  for (int i = 0; i < 25; i++)
    generator.Update();
  // The fragment stage reads a varying the vertex stage never writes.
  GRPSHADERPROGRAM refused;
  refused.AddShader(new GRPSHADER(0, "#version 120\nattribute vec3 a_position;\n"
                                     "void main() { gl_Position = vec4(a_position, 1.0); }\n"));
  refused.AddShader(new GRPSHADER(1, "#version 120\nvarying vec4 v_unfed;\nvoid main() { gl_FragColor = v_unfed; }\n"));
  generator.SetProgram(&refused);
  GRPSHADERPROGRAM::Use(GRPSHADERLIBRARY::GetProgram(u"Particle"));
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(generator.DrawPass(&view, &viewProjection, &projection, nullptr));
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    lit += pixels[i] > 10 || pixels[i + 1] > 10 || pixels[i + 2] > 10;
  EXPECT_EQ(lit, 0u);
  GLTESTWINDOW::WritePNG(TestOutPath("particles_refused_program.png"));
  generator.SetProgram(nullptr);
}

TEST_F(ParticleDraw, SpriteFrameCountFromItsStrip)
{
  struct CASE
  {
    const char16_t* texture;
    int w, h;
    int32_t frames;
  };
  GRPMATERIALLIBRARY::GetInstance()->CreateTexture(u"sprite-no-pixels"); // width 0
  const CASE cases[] = {{u"sprite-strip", 16, 64, 4}, {u"sprite-wide", 64, 16, 1}, {u"sprite-no-pixels", 0, 0, 1}};
  for (const CASE& c : cases)
  {
    if (c.w)
      AddWhiteTexture(c.texture, c.w, c.h);
    GRPSPRITE sprite(c.texture);
    sprite.ComputeMatrices(&view, &viewProjection, &projection);
    EXPECT_EQ(sprite.GetFrameCount(), c.frames);
    EXPECT_EQ(sprite.GetParticles()->size, 1u);
    EXPECT_EQ(sprite.GetProgram(), GRPSHADERLIBRARY::GetProgram(u"Sprite"));
    EXPECT_TRUE(sprite.DrawPass(&view, &viewProjection, &projection, nullptr));
  }
}
