#include <cmath>
#include <string>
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
#include "images/grpimagestb.h"
#include "tests/support/testfolder.h"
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

// "Particle" shows a picture upright, as "Sprite" does: a picture read
// from a PNG file, grey in its upper half and red in its lower half, on one
// still particle of size 0.5 (50 pixels) at the window's centre, drawn by
// its generator.
TEST_F(ParticleDraw, ParticleShowsItsPictureUpright)
{
  TESTFOLDER folder;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const GRPSTRING previous(library->GetPath()->Get());
  library->SetPath(u"resources/");
  std::vector<uint8_t> pixels(8 * 8 * 4);
  for (int y = 0; y < 8; y++) // file rows, top first
    for (int x = 0; x < 8; x++)
    {
      uint8_t* p = &pixels[((size_t)y * 8 + x) * 4];
      p[0] = 200;
      p[1] = p[2] = y < 4 ? 200 : 0;
      p[3] = 255;
    }
  ASSERT_TRUE(GRPIMAGESTB::WritePNGFile("resources/particle-halves.png", 8, 8, 4, pixels.data()));
  GENERATOR generator(u"particle-halves.png");
  generator.ComputeMatrices(&view, &viewProjection, &projection);
  // One particle stays: still, at the origin, life 0.5 (size 1 - life).
  for (uint32_t i = 0; i < generator.GetParticles()->size; i++)
    generator.GetParticles()->data[i]->life = 0;
  PARTICLE* shown = generator.GetParticles()->data[0];
  shown->position = GRPVECTOR(0.0f, 0.0f, 0.0f);
  shown->velocity = GRPVECTOR(0.0f, 0.0f, 0.0f);
  shown->color = GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
  shown->life = 0.5f;
  shown->decay = 0;
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(generator.DrawPass(&view, &viewProjection, &projection, nullptr));
  GLTESTWINDOW::WritePNG(TestOutPath("particle_upright.png"));
  EXPECT_NEAR(shown->size, 0.5f, 1e-6f);
  uint8_t upper[4], lower[4];
  GLTESTWINDOW::ReadPixel(128, 128 + 12, upper);
  GLTESTWINDOW::ReadPixel(128, 128 - 12, lower);
  // Grey above the centre, red below, at the level the particle is drawn.
  EXPECT_GT(upper[0], 50);
  EXPECT_NEAR(upper[1], upper[0], 2);
  EXPECT_NEAR(lower[0], upper[0], 2);
  EXPECT_NEAR(lower[1], 0, 2);
  library->SetPath(previous.Get());
}

// A strip of four 8 x 8 frames, the first at the top, each frame grey g
// (50, 100, 150, 200) in its upper half and (g, 0, 0) in its lower half,
// read from a PNG file as a user's strip is. The sprite shows frame
// floor(4 x frame) of the strip (round again past 1), upright: grey above,
// red below the point's centre.
TEST_F(ParticleDraw, SpriteShowsItsFrameOfTheStripUpright)
{
  TESTFOLDER folder;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const GRPSTRING previous(library->GetPath()->Get());
  library->SetPath(u"resources/");
  const int greys[4] = {50, 100, 150, 200};
  std::vector<uint8_t> pixels(8 * 32 * 4);
  for (int y = 0; y < 32; y++) // file rows, top first
    for (int x = 0; x < 8; x++)
    {
      uint8_t* p = &pixels[((size_t)y * 8 + x) * 4];
      const uint8_t g = (uint8_t)greys[y / 8];
      const bool upper = y % 8 < 4;
      p[0] = g;
      p[1] = p[2] = upper ? g : 0;
      p[3] = 255;
    }
  ASSERT_TRUE(GRPIMAGESTB::WritePNGFile("resources/sprite-strip-frames.png", 8, 32, 4, pixels.data()));
  for (float speed : {0.0f, 0.3f})
  {
    GRPSPRITE sprite(u"sprite-strip-frames.png");
    sprite.SetFrameSpeed(speed);
    sprite.SetRepeats(-1);
    sprite.ComputeMatrices(&view, &viewProjection, &projection);
    ASSERT_EQ(sprite.GetFrameCount(), 4);
    for (int step = 0; step < (speed > 0 ? 6 : 1); step++)
    {
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_TRUE(sprite.DrawPass(&view, &viewProjection, &projection, nullptr));
      const int shown = (int)std::floor(4.0f * sprite.GetFrame()) % 4;
      const float g = greys[shown] / 255.0f;
      // The point, 100 pixels wide, sits at the window's centre.
      uint8_t upper[4], lower[4];
      GLTESTWINDOW::ReadPixel(128, 128 + 25, upper);
      GLTESTWINDOW::ReadPixel(128, 128 - 25, lower);
      const std::string label = "frame " + std::to_string(sprite.GetFrame());
      if (step == 0)
        GLTESTWINDOW::WritePNG(TestOutPath("sprite_strip_" + std::to_string((int)(speed * 10)) + ".png"));
      EXPECT_NEAR(upper[0], g * 255, 2) << label;
      EXPECT_NEAR(upper[1], g * 255, 2) << label;
      EXPECT_NEAR(lower[0], g * 255, 2) << label;
      EXPECT_NEAR(lower[1], 0, 2) << label;
      sprite.Update();
    }
  }
  library->SetPath(previous.Get());
}

// The generator's picture taken out of the library and deleted by its
// user between two draws: the next draw binds no freed texture.
TEST_F(ParticleDraw, APictureDeletedBetweenDrawsIsNotBound)
{
  AddWhiteTexture(u"particle-going", 8, 8);
  GENERATOR generator(u"particle-going");
  generator.ComputeMatrices(&view, &viewProjection, &projection);
  for (int i = 0; i < 25; i++)
    generator.Update();
  EXPECT_TRUE(generator.DrawPass(&view, &viewProjection, &projection, nullptr));
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPTEXTURE* texture = library->FindTexture(u"particle-going");
  ASSERT_NE(texture, nullptr);
  library->RemoveTexture(texture);
  delete texture;
  generator.Update();
  EXPECT_TRUE(generator.DrawPass(&view, &viewProjection, &projection, nullptr));
}
