/*
 * Drives the point and the instanced particle generators on a GL context with a clock the test
 * controls, and checks their records, buffers, uniforms and drawn pixels. Make gives a generator
 * its node, rate and speed. The first Update sets it up; later ones emit and move particles by the
 * time that Advance has added. The point kind holds its particles in particles; the instanced kind
 * holds them in GetPool and uses particles for the records that hit something. Pixel turns world
 * positions into window pixels for the drawing tests.
 */
#include <algorithm> // std::max
#include <cmath>
#include <cstdint>
#include <cstring> // memcmp
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticle.h"
#include "entity/mopraparticleaffector.h"
#include "entity/mopraparticlecollider.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "entity/mopraparticlepointgenerator.h"
#include "entity/moprascene.h"
#include "entity/mopratexture.h"
#include "graphics/mopraprogram.h"
#include "images/mopraimage.h"
#include "tests/entity/entityscene.h"
#include "tests/entity/texturefiles.h"

using MOPRA::PARTICLE::GENERATOR;
using MOPRA::PARTICLE::INSTANCEDGENERATOR;
using MOPRA::PARTICLE::PARTICLEDATA;
using MOPRA::PARTICLE::POINTGENERATOR;

namespace
{
// The clock every generator reads, driven by the test (nanoseconds).
int64_t fakeNow = 0;
int64_t FakeClock()
{
  return fakeNow;
}

class PARTICLESGL : public ENTITYSCENE
{
protected:
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    files = new TEXTUREFILES();
    MOPRA::TEXTURECACHE::SetGraphicsRoot("resources/graphics");
    const uint8_t white[4] = {255, 255, 255, 255};
    TEXTUREFILES::Write("bullet2.png", 8, 8, white);
    // Back to one second for each test, so that time advanced by an earlier one does not carry
    // over.
    fakeNow = 1000000000;
    GENERATOR::SetClock(FakeClock);
    // No camera of an earlier test may stay current: Update measures particle distances from it.
    MOPRA::CAMERA::SetCurrent(nullptr);
  }

  void TearDown() override
  {
    // The clock is shared by the generators of the whole program, so it has to be taken back or
    // later tests would run on a clock that stands still.
    GENERATOR::SetClock(nullptr);
    MOPRA::TEXTURECACHE::SetGraphicsRoot("");
    delete files;
    ENTITYSCENE::TearDown();
  }

  static void Advance(int64_t milliseconds) { fakeNow += milliseconds * 1000000; }

  static uint32_t Live(const std::vector<PARTICLEDATA>& records)
  {
    uint32_t n = 0;
    // Records keep their place in the pool when a particle ends; life above 0 marks the live ones.
    for (const PARTICLEDATA& p : records)
      n += p.life > 0.0f;
    return n;
  }

  // The generator with a node at the origin (emitting along +y).
  template <class KIND> static KIND* Make(const char* texture, float rate, float speed)
  {
    KIND* g = KIND::Create(texture);
    g->CreateNode();
    g->SetEmissionRate(rate);
    g->SetSpeed(speed);
    // Without spread the shots go straight along the node's +y, so the tests can work out their
    // positions.
    g->SetSpreadAngle(0);
    return g;
  }

  // Window pixel of a world point under the default ortho camera.
  static int Pixel(float world) { return (int)std::floor((world + 2.0f) / 4.0f * GLTESTWINDOW::WIDTH); }

  TEXTUREFILES* files = nullptr;
};
} // namespace

TEST_F(PARTICLESGL, EmissionWithTheDrivenClock)
{
  POINTGENERATOR* point = Make<POINTGENERATOR>("bullet2.png", 20, 1);
  INSTANCEDGENERATOR* instanced = Make<INSTANCEDGENERATOR>("bullet2.png", 20, 1);
  // The first Update sets the generators up and emits nothing; elapsed time counts from here.
  point->Update();
  instanced->Update();
  // 20 a second over 100 ms earns a credit of 2. The point kind spends it whole. The instanced
  // kind holds 1 back: 2 earned gives 1 shot, then 1 + 2 gives 2 each time.
  const uint32_t pointSpawns[] = {2, 2, 2, 2};
  const uint32_t instancedSpawns[] = {1, 2, 2, 2};
  uint32_t pointLive = 0, instancedLive = 0;
  for (int i = 0; i < 4; i++)
  {
    Advance(100);
    point->Update();
    instanced->Update();
    EXPECT_EQ(point->GetElapsed(), 100);
    pointLive += pointSpawns[i];
    instancedLive += instancedSpawns[i];
    EXPECT_EQ(Live(point->particles), pointLive) << "update " << i;
    EXPECT_EQ(Live(instanced->GetPool()), instancedLive) << "update " << i;
  }
  // The instanced credit stays at 1 between updates.
  EXPECT_NEAR(instanced->GetEmissionCredit(), 1.0f, 1e-4f);
  EXPECT_EQ(point->particles.size(), 50u);
  // The instanced list only takes records that hit: none here.
  ASSERT_EQ(instanced->particles.size(), 50u);
  EXPECT_EQ(Live(instanced->particles), 0u);
}

TEST_F(PARTICLESGL, SpeedScaleAndEnabledSwitch)
{
  // Speed scales the generator's time, so 0 stops emission, movement and ageing together. The time
  // scale acts on ageing alone, and switching off ends emission while particles already out fly
  // on. A negative speed counts as 0.
  struct CASE
  {
    const char* what;
    float speed, scale;
    bool enabled;
    bool emits, moves, ages;
  } cases[] = {
    {"normal", 1, 1, true, true, true, true},
    {"speed 0 stops emission and movement", 0, 1, true, false, false, false},
    {"scale 0 stops ageing only", 1, 0, true, true, true, false},
    {"disabled keeps them flying", 1, 1, false, false, true, true},
    {"negative speed is stopped time", -1, 1, true, false, false, false},
  };
  for (const CASE& c : cases)
  {
    INSTANCEDGENERATOR* g = Make<INSTANCEDGENERATOR>("bullet2.png", 20, 1);
    g->Update();
    Advance(100);
    g->Update(); // one particle, moved 0.1
    // A copy, because Update changes the record in place and the checks below need both states.
    const PARTICLEDATA before = g->GetPool()[0];
    ASSERT_GT(before.life, 0.0f) << c.what;
    g->SetSpeed(c.speed);
    g->SetParticleTimeScale(c.scale);
    g->SetEnabled(c.enabled);
    Advance(100);
    g->Update();
    const PARTICLEDATA& after = g->GetPool()[0];
    // One particle was live before, so a count above 1 means that this update emitted.
    EXPECT_EQ(Live(g->GetPool()) > 1, c.emits) << c.what;
    EXPECT_EQ(after.position[1] > before.position[1], c.moves) << c.what;
    EXPECT_EQ(after.life < before.life, c.ages) << c.what;
    EXPECT_GE(g->GetElapsed(), 0) << c.what;
  }
}

TEST_F(PARTICLESGL, InstanceBufferHoldsThePoolAfterEachUpdate)
{
  INSTANCEDGENERATOR* g = Make<INSTANCEDGENERATOR>("bullet2.png", 50, 1);
  // Has to come before the first Update, which fixes pool and buffer at 8 records.
  g->SetMaxParticles(8);
  g->Update();
  // Raising the maximum after set-up neither grows the pool nor the draw.
  g->SetMaxParticles(5000);
  for (int i = 0; i < 3; i++)
  {
    Advance(100);
    g->Update();
  }
  ASSERT_EQ(g->GetPool().size(), 8u);
  std::vector<PARTICLEDATA> read(8);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, g->GetInstanceBuffer());
  GLint bytes = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  EXPECT_EQ(bytes, (GLint)(8 * sizeof(PARTICLEDATA)));
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8 * sizeof(PARTICLEDATA), read.data());
  // The comparison stops at PARTICLE_GPU_BYTES, but the records lie sizeof(PARTICLEDATA) apart in
  // the buffer, which is why the attribute stride checked below is the full size.
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(std::memcmp(&read[i], &g->GetPool()[i], MOPRA::PARTICLE::PARTICLE_GPU_BYTES), 0) << i;
  GLint stride = 0;
  GRPGL::BindVertexArray(g->GetVertexArray());
  glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
  GRPGL::UnbindVertexArray();
  EXPECT_EQ(stride, (GLint)sizeof(PARTICLEDATA));
  g->Draw();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(PARTICLESGL, GameEmitterHitsTheCube)
{
  // The game's shots: 1000 particles, speed 5, life 1, rate 20, spread 0.
  INSTANCEDGENERATOR* emitter = INSTANCEDGENERATOR::Create("bullet2.png");
  // Off during the set-up update and switched on after it, so the first 100 ms step is the first
  // to emit.
  emitter->SetEnabled(false);
  emitter->SetMaxParticles(1000);
  emitter->SetParticleTimeScale(1.0f);
  emitter->SetSpeed(5.0f);
  emitter->SetLife(1.0f);
  emitter->SetEmissionRate(20);
  emitter->SetSpreadAngle(0);
  emitter->SetAngleOffset(0);
  emitter->SetRotationSpeed(0);
  emitter->SetSize(1.0f);
  emitter->SetGrowth(0);
  emitter->CreateNode();
  MOPRA::SCENE scene;
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetRootNode()->SetPosition(0, 10, 0);
  cube->Update();
  cube->UpdateBoundingBox();
  scene.Add(cube);
  auto* collider = static_cast<MOPRA::PARTICLE::Collider*>(MOPRA::PARTICLE::AFFECTOR::Create("collider"));
  collider->mask = 1;
  collider->SetScene(&scene);
  emitter->AddAffector(collider);
  ASSERT_EQ(emitter->GetAffectors()->data[0], collider);

  emitter->Update();
  emitter->SetEnabled(true);
  int hitUpdate = -1;
  // Time runs at speed 5, so 100 ms count as 0.5 s and move a shot by 0.5 x 5 = 2.5: to 2.5, 5,
  // 7.5 and 10 in updates 0 to 3. The cube starts at y = 9, and update 4 tests the stretch from
  // 7.5 to 10.
  for (int i = 0; i < 12 && hitUpdate < 0; i++)
  {
    Advance(100);
    emitter->Update();
    if (collider->hit)
      hitUpdate = i;
  }
  // 2.5 units a step: the first shots cross y = 9 in the fourth step and
  // the collider sees that step at the next update.
  ASSERT_EQ(hitUpdate, 4);
  uint32_t hits = 0;
  // Records that hit are collected in particles with their life ended. The first update earned 0.5
  // x 20 = 10, held 1 back and so sent 9.
  for (const PARTICLEDATA& p : emitter->particles)
  {
    if (!p.hitObject)
      continue;
    hits++;
    EXPECT_EQ(p.hitObject, cube);
    EXPECT_EQ(p.life, 0.0f);
    EXPECT_EQ(p.generator, emitter);
  }
  EXPECT_EQ(hits, 9u); // the first update's shots (its credit keeps 1)

  // Cleared at the next update when nothing hits; the records keep the hit.
  cube->GetRootNode()->SetPosition(100, 0, 0);
  cube->Update();
  Advance(100);
  emitter->Update();
  // The flag tells of the last update alone, while the records in particles stay.
  EXPECT_FALSE(collider->hit);
  uint32_t kept = 0;
  for (const PARTICLEDATA& p : emitter->particles)
    kept += p.hitObject == cube;
  EXPECT_EQ(kept, 9u);
}

TEST_F(PARTICLESGL, SpriteSheetFrameGoesToTheTextureMatrix)
{
  const uint8_t white[4] = {255, 255, 255, 255};
  TEXTUREFILES::Write("sheet.png", 64, 16, white);
  // Rate 0 and switched off: the test passes in records of its own and needs just the texture with
  // its four frame matrices.
  POINTGENERATOR* g = Make<POINTGENERATOR>("sprite(sheet.png,4,1)", 0, 1);
  g->SetEnabled(false);
  g->Update();
  MOPRA::TEXTURE* texture = g->GetMaterial()->textures[0];
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->image, nullptr);
  ASSERT_EQ(texture->image->matrices.size, 4u);
  MOPRA::PROGRAM* program = g->GetProgram();
  program->Use();
  const int32_t at = program->GetLocation(MOPRA::PROGRAM::LOCATION_TEXTUREMATRIX);
  ASSERT_NE(at, -1);
  // The expected frame is life x 4 cut to a whole number, with 4 wrapping to 0: 0.9 gives 3.6 and
  // frame 3, 0.3 gives 1.2 and frame 1, 1.0 gives 4 and frame 0.
  const struct
  {
    float life;
    uint32_t frame;
  } cases[] = {{1.0f, 0}, {0.9f, 3}, {0.6f, 2}, {0.3f, 1}, {0.1f, 0}};
  for (const auto& c : cases)
  {
    PARTICLEDATA p;
    p.life = c.life;
    g->SetParticleUniforms(p);
    GRPMATRIX sent(1);
    glGetUniformfv(program->GetID(), at, sent.m);
    // Point coordinates run down: (0, 0) is the frame's cell's top left,
    // (1, 1) its bottom right.
    GRPVECTOR topLeft = sent.Transform(0, 0, 0, 1), bottomRight = sent.Transform(1, 1, 0, 1);
    EXPECT_FLOAT_EQ(topLeft.x, c.frame * 0.25f) << c.life;
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f) << c.life;
    EXPECT_FLOAT_EQ(bottomRight.x, (c.frame + 1) * 0.25f) << c.life;
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-6f) << c.life;
  }
}

TEST_F(PARTICLESGL, BothKindsDrawAtTheProjectedPixels)
{
  struct CASE
  {
    const char* what;
    bool instanced;
    float size;
  } cases[] = {{"point", false, 0.03f}, {"instanced", true, 0.3f}};
  for (const CASE& c : cases)
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The casts are needed because ?: finds no common type for pointers to two sibling classes.
    GENERATOR* g = c.instanced ? (GENERATOR*)Make<INSTANCEDGENERATOR>("bullet2.png", 20, 1)
                               : (GENERATOR*)Make<POINTGENERATOR>("bullet2.png", 20, 1);
    g->SetSize(c.size);
    g->SetGrowth(0);
    g->Update();
    g->SetColor(1.0f, 0.5f, 0.0f); // after set-up: the point kind resets it there
    // The node moves between the updates, so two batches stand apart, near (-1, -0.8) and (1,
    // 0.6). The first must stay where it was emitted instead of following the node.
    g->GetNode()->SetPosition(-1, -1, 0);
    Advance(100);
    g->Update();
    g->GetNode()->SetPosition(1, 0.5f, 0);
    Advance(100);
    g->Update();
    g->Draw();
    const std::vector<PARTICLEDATA>& records =
        c.instanced ? static_cast<INSTANCEDGENERATOR*>(g)->GetPool() : g->particles;
    Save(std::string("particles_") + c.what);
    int drawn = 0;
    for (const PARTICLEDATA& p : records)
    {
      if (p.life <= 0.0f)
        continue;
      drawn++;
      const int x = Pixel(p.position[0]), y = Pixel(p.position[1]);
      // The drawn colour is the set colour times the life, so the older batch is darker.
      EXPECT_TRUE(PixelIs(x, y, p.life, 0.5f * p.life, 0.0f, 4)) << c.what << " at " << x << ", " << y;
    }
    // Two updates of credit 2: the point kind sends 2 + 2, the instanced kind 1 + 2.
    EXPECT_EQ(drawn, c.instanced ? 3 : 4) << c.what;
    // Away from the particles the frame stays black.
    EXPECT_TRUE(IsDark(Pixel(-1.5f), Pixel(1.5f))) << c.what;
    EXPECT_TRUE(IsDark(Pixel(0), Pixel(0))) << c.what;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.what;
  }
}

TEST_F(PARTICLESGL, AlphaDiscardThresholds)
{
  struct CASE
  {
    bool instanced;
    uint8_t alpha;
    bool drawn;
  } cases[] = {
    {false, 51, false}, // 0.2 < 0.25
    {false, 77, true},  // 0.3
    {true, 4, false},   // 0.016 x life < 0.02
    {true, 8, true},    // 0.031
  };
  for (const CASE& c : cases)
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A file name of its own for each alpha, so no row can pick up a texture that another row
    // loaded.
    const std::string name = "alpha" + std::to_string(c.alpha) + ".png";
    const uint8_t texel[4] = {255, 255, 255, c.alpha};
    TEXTUREFILES::Write(name, 8, 8, texel);
    GENERATOR* g = c.instanced ? (GENERATOR*)Make<INSTANCEDGENERATOR>(name.c_str(), 20, 1)
                               : (GENERATOR*)Make<POINTGENERATOR>(name.c_str(), 20, 1);
    // A point is 1000 x size / distance pixels wide, the instanced kind 100 x size / distance, so
    // these two sizes come out equally wide.
    g->SetSize(c.instanced ? 0.3f : 0.03f);
    g->SetGrowth(0);
    g->Update();
    Advance(100);
    g->Update();
    g->Draw();
    uint8_t rgba[4];
    // 100 ms at speed 1 put the particle at y = 0.1.
    GLTESTWINDOW::ReadPixel(Pixel(0), Pixel(0.1f), rgba);
    EXPECT_EQ(rgba[0] > 0, c.drawn) << (int)c.alpha << (c.instanced ? " instanced" : " point") << " red "
                                    << (int)rgba[0];
  }
}

TEST_F(PARTICLESGL, MaterialWithoutTexturesIsDrawnWithoutFrames)
{
  MOPRA::MATERIAL bare;
  for (bool instanced : {false, true})
  {
    GENERATOR* g = instanced ? (GENERATOR*)Make<INSTANCEDGENERATOR>("", 20, 1)
                             : (GENERATOR*)Make<POINTGENERATOR>("", 20, 1);
    // Given before the first Update, so set-up must keep this material and not replace it with one
    // of its own.
    g->SetMaterial(&bare);
    g->Draw(); // before set-up: nothing to draw
    g->Update();
    // An empty name falls back to this default even though the bare material is kept.
    EXPECT_EQ(g->GetTextureName(), "particle.png");
    EXPECT_EQ(g->GetMaterial(), &bare);
    Advance(100);
    g->Update();
    PARTICLEDATA p;
    p.life = 0.5f;
    g->SetParticleUniforms(p);
    g->Draw();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << instanced;
  }
}

TEST_F(PARTICLESGL, CameraDistancesAndOneSortingPassPerUpdate)
{
  POINTGENERATOR* g = Make<POINTGENERATOR>("bullet2.png", 20, 1);
  g->SetEnabled(false);
  g->SetMaxParticles(3);
  g->Update(); // no current camera: distances stay 0
  const float z[3] = {-5, 5, 0};
  for (int i = 0; i < 3; i++)
  {
    g->particles[i].position[2] = z[i];
    g->particles[i].life = 1.0f;
  }
  g->Update();
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(g->particles[i].cameraDistance, 0.0f);

  MOPRA::CAMERA camera;
  // Distances are kept squared: from z = 10 to z = -5 is 15 units, hence 225.
  camera.SetPosition(0, 0, 10);
  camera.Update();
  MOPRA::CAMERA::SetCurrent(&camera);
  g->Update();
  // The camera is a local; the static pointer must not outlive it.
  MOPRA::CAMERA::SetCurrent(nullptr);
  // Distances 225, 25, 100: one pass swaps the first two, then the last two.
  const float expected[3] = {5, 0, -5};
  // Nearest first after this one pass. A single pass does not sort every starting order, so a full
  // order may take several updates.
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(g->particles[i].position[2], expected[i], 1e-5f) << i;
  EXPECT_NEAR(g->particles[0].cameraDistance, 25.0f, 1e-3f);
  EXPECT_NEAR(g->particles[2].cameraDistance, 225.0f, 1e-3f);
}

TEST_F(PARTICLESGL, HugeRateSpawnsAtMostOnePoolPerUpdate)
{
  for (bool instanced : {false, true})
  {
    // 1e30 a second earns about 1e29 in 100 ms, far beyond a pool of 8 and the range of an
    // integer.
    GENERATOR* g = instanced ? (GENERATOR*)Make<INSTANCEDGENERATOR>("bullet2.png", 1e30f, 1)
                             : (GENERATOR*)Make<POINTGENERATOR>("bullet2.png", 1e30f, 1);
    g->SetMaxParticles(8);
    g->Update();
    Advance(100);
    g->Update();
    const std::vector<PARTICLEDATA>& records =
        instanced ? static_cast<INSTANCEDGENERATOR*>(g)->GetPool() : g->particles;
    EXPECT_EQ(Live(records), 8u) << instanced;
    // The excess is dropped; if kept, it would go on filling the pool at later updates.
    EXPECT_LE(g->GetEmissionCredit(), 1.0f) << instanced;
  }
}

TEST_F(PARTICLESGL, PointGeneratorDrawsTheSheetCellOfEachLife)
{
  // Four 8 x 8 cells across: red, green, blue, white.
  const uint8_t cells[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<uint8_t> pixels(32 * 8 * 4);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 32; x++)
    {
      uint8_t* p = &pixels[(y * 32 + x) * 4];
      for (int c = 0; c < 3; c++)
        p[c] = cells[x / 8][c];
      p[3] = 255;
    }
  GRPIMAGESTB::WritePNGFile("resources/graphics/cells.png", 32, 8, 4, pixels.data());
  POINTGENERATOR* g = Make<POINTGENERATOR>("sprite(cells.png,4,1)", 0, 1);
  g->SetEnabled(false);
  g->SetMaxParticles(5);
  g->Update();
  const float lives[5] = {1.0f, 0.9f, 0.6f, 0.3f, 0.1f};
  // Life x 4, whole part, with 4 wrapping to 0, as in the frame table of the texture matrix test.
  const int frames[5] = {0, 3, 2, 1, 0};
  for (int i = 0; i < 5; i++)
  {
    // With emission off the records are filled by hand, 0.8 apart from -1.6 to 1.6, so that they
    // stay inside the window's -2 to 2 and do not overlap.
    PARTICLEDATA& p = g->particles[i];
    p.position[0] = -1.6f + 0.8f * i;
    p.position[2] = -1.0f; // in front of the eye
    p.life = lives[i];
    p.size = 0.03f;
    p.color[0] = p.color[1] = p.color[2] = 1.0f;
  }
  GRPGL::SetDepthTest(false);
  g->Draw();
  Save("particles_sheet");
  for (int i = 0; i < 5; i++)
  {
    const uint8_t* cell = cells[frames[i]];
    EXPECT_TRUE(PixelIs(Pixel(g->particles[i].position[0]), Pixel(0), cell[0] / 255.0f * lives[i],
                        cell[1] / 255.0f * lives[i], cell[2] / 255.0f * lives[i], 4))
        << "life " << lives[i];
  }
}

TEST_F(PARTICLESGL, SceneUpdatesTheEmitterAndTheColliderTestsItsObjects)
{
  MOPRA::SCENE scene;
  scene.Init();
  INSTANCEDGENERATOR* emitter = Make<INSTANCEDGENERATOR>("bullet2.png", 20, 5);
  emitter->SetLife(1.0f);
  emitter->SetGrowth(0);
  auto* collider = static_cast<MOPRA::PARTICLE::Collider*>(MOPRA::PARTICLE::AFFECTOR::Create("collider"));
  collider->mask = 1;
  collider->SetScene(&scene);
  emitter->AddAffector(collider);
  scene.AddEntity(emitter);
  // Added after the collider was given the scene: still tested.
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetRootNode()->SetPosition(0, 10, 0);
  cube->UpdateBoundingBox();
  scene.Add(cube);
  bool hit = false;
  // Shots need four steps of 2.5 units to pass y = 9 and one more update to be noticed; eight
  // leave room for the set-up update too.
  for (int i = 0; i < 8 && !hit; i++)
  {
    Advance(100);
    scene.Update();
    hit = collider->hit;
  }
  EXPECT_TRUE(hit);
  uint32_t records = 0;
  for (const PARTICLEDATA& p : emitter->particles)
    records += p.hitObject == cube;
  EXPECT_GT(records, 0u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  // The scene and its camera end with this test, so the current camera is cleared first.
  MOPRA::CAMERA::SetCurrent(nullptr);
  // The blocks the scene's camera and lights made.
  MOPRA::CAMERA::ReleaseGLObjects();
  MOPRA::LIGHT::ReleaseGLObjects();
}

TEST_F(PARTICLESGL, DeletedInstancedGeneratorReleasesItsBuffers)
{
  INSTANCEDGENERATOR* g = Make<INSTANCEDGENERATOR>("bullet2.png", 50, 1);
  g->SetMaxParticles(8);
  g->Update();
  // Read before DeleteAll, as the generator is gone afterwards and the GL names are what is left
  // to ask about.
  const GLuint buffer = g->GetInstanceBuffer();
  const GLuint vertexArray = g->GetVertexArray();
  // Without this check, a name that never became a buffer would let the checks after DeleteAll
  // pass.
  ASSERT_TRUE(glIsBuffer(buffer));
  ASSERT_TRUE(glIsVertexArray(vertexArray));
  MOPRA::PARTICLE::DeleteAll();
  EXPECT_FALSE(glIsBuffer(buffer));
  EXPECT_FALSE(glIsVertexArray(vertexArray));
}

// One particle of each kind, alone, drawn from a 2 x 2 picture (upper left
// red, upper right green, lower left blue, lower right white) at eye
// distance d: the point is 1000 x size / d pixels wide ("particle") or
// 100 x size / d ("instanced_particle"), the picture upright, turned
// counter-clockwise by the angle offset in degrees (the instanced kind; it
// also turns with the direction of motion on screen, here along +x: none).
TEST_F(PARTICLESGL, PictureUprightSizedByDistanceTurnedByDegrees)
{
  // PNG rows run from the top, so the list is upper left, upper right, lower left, lower right.
  const uint8_t quadrants[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  GRPIMAGESTB::WritePNGFile("resources/graphics/quadrants.png", 2, 2, 4, &quadrants[0][0]);
  // The picture's quadrant (sx, sy), y up: its colour.
  auto colour = [&](int sx, int sy) { return quadrants[sy > 0 ? (sx < 0 ? 0 : 1) : (sx < 0 ? 2 : 3)]; };
  // Sizes and distances are paired so that widths repeat: 0.08 at distance 1 and 0.4 at distance 5
  // both give about 80 pixels.
  const struct
  {
    bool instanced;
    float distance;
    float size;
    float degrees;
  } rows[] = {
    {false, 1, 0.08f, 0}, {false, 5, 0.4f, 0},  {false, 2, 0.05f, 0}, {true, 1, 0.8f, 0},
    {true, 5, 4.0f, 0},   {true, 2, 0.5f, 0},   {true, 1, 0.8f, 90},  {true, 1, 0.8f, 180},
    {true, 1, 0.8f, 270}, {true, 2, 1.2f, -90},
  };
  int index = 0;
  for (const auto& row : rows)
  {
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One particle in the first 100 ms: the point kind spends all its
    // credit, the instanced kind keeps 1.
    GENERATOR* g = row.instanced ? (GENERATOR*)Make<INSTANCEDGENERATOR>("quadrants.png", 20, 1)
                                 : (GENERATOR*)Make<POINTGENERATOR>("quadrants.png", 10, 1);
    g->SetSize(row.size);
    g->SetGrowth(0);
    g->SetAngleOffset(row.degrees);
    g->GetNode()->SetPosition(0, 0, -row.distance);
    g->GetNode()->SetRotation(0, 0, -90); // emits along +x
    g->Update();
    Advance(100);
    g->Update();
    const std::vector<PARTICLEDATA>& records =
        row.instanced ? static_cast<INSTANCEDGENERATOR*>(g)->GetPool() : g->particles;
    // Exactly one live particle is needed; with two, the lit pixels of the centre row could belong
    // to both.
    ASSERT_EQ(Live(records), 1u) << index;
    PARTICLEDATA p;
    for (const PARTICLEDATA& record : records)
      if (record.life > 0)
        p = record;
    g->Draw();
    Save("particles_upright_" + std::to_string(index));
    // The eye sits at the origin: the particle's distance is its length.
    const float d = std::sqrt(p.position[0] * p.position[0] + p.position[1] * p.position[1] +
                              p.position[2] * p.position[2]);
    // In row 0 the particle has moved 0.1 along x at depth 1: d = 1.005, so the width is 1000 x
    // 0.08 / 1.005 = 79.6 pixels.
    const float expected = (row.instanced ? 100.0f : 1000.0f) * row.size / d;
    const float cx = (p.position[0] + 2.0f) / 4.0f * GLTESTWINDOW::WIDTH;
    const float cy = (p.position[1] + 2.0f) / 4.0f * GLTESTWINDOW::HEIGHT;
    // The width of the lit run through the centre row.
    std::vector<uint8_t> line = GLTESTWINDOW::ReadPixels(0, (int)cy, GLTESTWINDOW::WIDTH, 1);
    int width = 0;
    // A pixel counts as lit when its three colour channels add up to more than 30, which leaves
    // out nearly black ones.
    for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      width += line[(size_t)x * 4] + line[(size_t)x * 4 + 1] + line[(size_t)x * 4 + 2] > 30;
    EXPECT_NEAR(width, expected, 1.5f) << "row " << index;
    // The quadrant centres, turned back by the angle, name the picture's
    // quadrant; within what the linear filter blends in at a pixel off the
    // texel centre.
    const double a = row.degrees * 3.14159265358979 / 180.0;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1})
      {
        // Turns the window direction back by the angle to find the quadrant shown there. At 90
        // degrees (1, 1) becomes (1, -1): the lower right quadrant, white, has moved to the upper
        // right.
        const double px = std::cos(a) * sx + std::sin(a) * sy, py = -std::sin(a) * sx + std::cos(a) * sy;
        const uint8_t* c = colour(px < 0 ? -1 : 1, py < 0 ? -1 : 1);
        // A quarter of the width from the centre is the middle of a quadrant, away from the seams
        // where colours blend most.
        const int x = (int)std::floor(cx + sx * expected / 4);
        const int y = (int)std::floor(cy + sy * expected / 4);
        EXPECT_TRUE(PixelIs(x, y, c[0] / 255.0f * p.life, c[1] / 255.0f * p.life, c[2] / 255.0f * p.life, 20))
            << "row " << index << " quadrant " << sx << ", " << sy;
      }
    index++;
  }
}
