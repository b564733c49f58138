/*
 * Checks the particle system on the CPU alone, with no drawing: single particle records are built
 * or spawned, handed to a generator or an affector, and their fields compared with worked-out
 * values. A small generator subclass stands in for the GL set-up, so spawning, ageing and the
 * search for a free record can be called directly. Affectors come from a factory by name and stay
 * in a global list between calls. The fixture therefore empties the global lists after each test,
 * which the exact counts in the last test depend on.
 */
#include <cmath>
#include <cstddef> // offsetof
#include <cstdlib> // srand
#include <string>

#include <gtest/gtest.h>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticle.h"
#include "entity/mopraparticleaffector.h"
#include "entity/mopraparticleairpressure.h"
#include "entity/mopraparticleattractor.h"
#include "entity/mopraparticlecollider.h"
#include "entity/mopraparticlefire.h"
#include "entity/mopraparticlegenerator.h"

using MOPRA::PARTICLE::PARTICLEDATA;

namespace
{
// A generator whose pool is made without GL, to step records by hand.
class POOLGENERATOR : public MOPRA::PARTICLE::GENERATOR
{
public:
  bool Draw() override { return false; }
  void CreateDefaultProgram() override {}
  void Setup() override
  {
    // The pool takes its size from the maximum here and only here, so SetMaxParticles has to be
    // called before Setup to have an effect on it. Default records have life 0, which makes the
    // whole pool free at the start.
    poolSize = maxParticles;
    particles.assign(poolSize, PARTICLEDATA());
    setUp = true;
  }
};

class Particles : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // Runs after the test body has returned, so generators declared on the stack are already gone.
    // Affectors and cubes are held by raw pointer in the tests and never deleted there; they are
    // left to these calls.
    MOPRA::PARTICLE::DeleteAll();
    MOPRA::OBJECT::DeleteAll();
    MOPRA::ENTITY::DeleteAll();
    MOPRA::NODE::DeleteAll();
    MOPRA::MESH::DeleteAll();
  }

  static PARTICLEDATA At(float x, float y, float z)
  {
    PARTICLEDATA p;
    p.position[0] = x;
    p.position[1] = y;
    p.position[2] = z;
    // A default record has life 0 and counts as dead, so it is given a full life here.
    // previousPosition is not touched: a test that needs a path must set its start itself.
    p.life = 1.0f;
    return p;
  }

  // A unit cube object (-1..1) at x.
  static MOPRA::OBJECT* CubeAt(float x)
  {
    MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
    cube->GetRootNode()->SetPosition(x, 0, 0);
    // The node is moved before the object and its box are brought up to date, so the box lies
    // around x and not around the origin. With x = 2 the cube spans 1 to 3.
    cube->Update();
    cube->UpdateBoundingBox();
    return cube;
  }
};
} // namespace

TEST_F(Particles, RecordLayoutMatchesTheInstanceAttributes)
{
  EXPECT_EQ(offsetof(PARTICLEDATA, position), 0u);
  EXPECT_EQ(offsetof(PARTICLEDATA, velocity), 12u);
  EXPECT_EQ(offsetof(PARTICLEDATA, life), 24u);
  EXPECT_EQ(offsetof(PARTICLEDATA, color), 28u);
  EXPECT_EQ(offsetof(PARTICLEDATA, size), 44u);
  EXPECT_EQ(offsetof(PARTICLEDATA, rotation), 48u);
  // The fields before cameraDistance are the part that goes to the GPU. Moving a field across this
  // border, or reordering those before it, changes the offsets the instance attributes rely on.
  EXPECT_EQ(offsetof(PARTICLEDATA, cameraDistance), (size_t)MOPRA::PARTICLE::PARTICLE_GPU_BYTES);
  // Pointers are 64-bit: the CPU part grows, the stride is the record's size.
  EXPECT_EQ(sizeof(PARTICLEDATA), 96u);
  PARTICLEDATA fresh;
  EXPECT_EQ(fresh.decay, 1.0f);
  EXPECT_EQ(fresh.life, 0.0f);
  EXPECT_EQ(fresh.hitObject, nullptr);
}

TEST_F(Particles, DefaultsAndSetters)
{
  POOLGENERATOR g;
  EXPECT_EQ(g.GetMaxParticles(), 50u);
  EXPECT_EQ(g.GetSpreadAngle(), 360.0f);
  EXPECT_EQ(g.GetSpeed(), 1.0f);
  EXPECT_EQ(g.GetEmissionRate(), 1.0f);
  EXPECT_EQ(g.GetGrowth(), 1.0f);
  EXPECT_TRUE(g.IsEnabled());
  EXPECT_EQ(g.GetProgram(), nullptr);
  g.SetColor(0.25f, 0.5f, 0.75f);
  EXPECT_EQ(g.GetColor().GetBlue(), 0.75f);
  // The three-argument SetColor leaves the colour opaque.
  EXPECT_EQ(g.GetColor().GetAlpha(), 1.0f);
  MOPRA::PARTICLE::AFFECTOR* collider = MOPRA::PARTICLE::AFFECTOR::Create("collider");
  g.AddAffector(collider);
  EXPECT_EQ(collider->GetOwner(), &g);
  ASSERT_EQ(g.GetAffectors()->size, 1u);
  EXPECT_EQ(g.GetAffectors()->data[0], collider);
}

TEST_F(Particles, FreeRecordOrTheOneClosestToDying)
{
  struct CASE
  {
    float lives[4];
    uint32_t expected;
  } cases[] = {
    {{0, 0, 0, 0}, 0},
    {{1, 0, 1, 0}, 1},
    {{0.5f, 0.3f, 0.7f, 0.9f}, 1},
    {{0.3f, 0.5f, 0.3f, 0.9f}, 0}, // a tie with record 0 keeps record 0
    {{0.9f, 0.8f, 0.7f, 0.6f}, 3},
  };
  for (const CASE& c : cases)
  {
    // A new generator for each case, because the search remembers where it last stopped and would
    // otherwise carry that over.
    POOLGENERATOR g;
    g.SetMaxParticles(4);
    g.Setup();
    for (int i = 0; i < 4; i++)
      g.particles[i].life = c.lives[i];
    EXPECT_EQ(g.FindFreeParticle(g.particles.data()), c.expected) << c.lives[0] << " " << c.lives[1];
  }
  // The search starts where the last one was found.
  POOLGENERATOR g;
  g.SetMaxParticles(4);
  g.Setup();
  // Records 0 to 2 are filled one after another, and the search moves on to 1, then 2. Record 0 is
  // then freed, yet 3 is returned: the search goes forward from 2 and wraps to 0 only after the
  // end.
  g.particles[0].life = 1;
  EXPECT_EQ(g.FindFreeParticle(g.particles.data()), 1u);
  g.particles[1].life = 1;
  EXPECT_EQ(g.FindFreeParticle(g.particles.data()), 2u);
  g.particles[0].life = 0;
  g.particles[2].life = 1;
  EXPECT_EQ(g.FindFreeParticle(g.particles.data()), 3u);
  // Raising the maximum after set-up changes nothing of the pool.
  g.SetMaxParticles(1000);
  // With the last record taken, the search wraps to record 0. The bound is the pool size of 4, not
  // the new maximum of 1000, which would run past the vector.
  g.particles[3].life = 1;
  EXPECT_EQ(g.FindFreeParticle(g.particles.data()), 0u);
}

TEST_F(Particles, SpreadZeroLeavesAlongTheNodeAxis)
{
  POOLGENERATOR g;
  g.CreateNode();
  g.GetNode()->SetPosition(1, 2, 3);
  g.GetNode()->SetRotation(90, 0, 0);
  // The local matrix must be updated before the world matrix, which is built from it; spawning is
  // then compared with that world matrix.
  g.GetNode()->UpdateLocalMatrix();
  g.GetNode()->UpdateWorldMatrix();
  g.SetSpreadAngle(0);
  g.SetSpeed(5);
  g.SetLife(0.75f);
  g.SetSize(2);
  g.SetColor(1, 0.5f, 0);
  PARTICLEDATA p;
  // A dummy non-null pointer, never dereferenced, that shows spawning clears a hit left over from
  // the record's earlier use.
  p.hitObject = reinterpret_cast<MOPRA::OBJECT*>(&g);
  g.SpawnParticle(p);
  const GRPVECTOR axis = g.GetNode()->GetWorldMatrix().TransformDirection(GRPVECTOR(0, 1, 0));
  EXPECT_NEAR(p.velocity[0], 5 * axis.x, 1e-4f);
  EXPECT_NEAR(p.velocity[1], 5 * axis.y, 1e-4f);
  EXPECT_NEAR(p.velocity[2], 5 * axis.z, 1e-4f);
  // A quarter turn about X takes the Y axis onto Z, so the whole speed of 5 ends up in Z. The sign
  // depends on the rotation's direction, hence the absolute value.
  EXPECT_NEAR(std::fabs(p.velocity[2]), 5.0f, 1e-4f);
  const float expected[3] = {1, 2, 3};
  for (int i = 0; i < 3; i++)
  {
    EXPECT_FLOAT_EQ(p.position[i], expected[i]);
    EXPECT_FLOAT_EQ(p.previousPosition[i], expected[i]);
  }
  EXPECT_EQ(p.life, 0.75f);
  EXPECT_EQ(p.size, 2.0f);
  // Spawning sets its own decay of 0.1, replacing the 1.0 of a default record.
  EXPECT_EQ(p.decay, 0.1f);
  EXPECT_EQ(p.hitObject, nullptr);
  EXPECT_EQ(p.color[1], 0.5f);
}

TEST_F(Particles, SpreadOneEightyCoversTheSphereWithoutNaN)
{
  POOLGENERATOR g;
  g.SetSpreadAngle(180);
  g.SetSpeed(1);
  // A fixed seed makes rand() repeat its sequence, so the counts below do not vary from run to
  // run.
  srand(7);
  int up = 0, down = 0;
  for (int i = 0; i < 2000; i++)
  {
    PARTICLEDATA p;
    g.SpawnParticle(p);
    const float length = std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                                   p.velocity[2] * p.velocity[2]);
    ASSERT_FALSE(std::isnan(length)) << i;
    ASSERT_NEAR(length, 1.0f, 1e-4f) << i;
    (p.velocity[1] > 0 ? up : down)++;
  }
  // An even spread gives about 1000 each way, and 800 leaves room for chance. The angle is
  // measured from the axis, so 180 already reaches straight down. No node was created, so spawning
  // must also work without one.
  EXPECT_GT(up, 800);
  EXPECT_GT(down, 800);
}

TEST_F(Particles, AgeingMovementAndGrowth)
{
  // Scale speeds up ageing, growth and rotation but not movement. In the second case life is 1 -
  // 0.5 * 0.5 * 2 = 0.5, size 1 + 0.5 * 0.5 * 2 = 1.5 and rotation 3 * 0.5 * 2 = 3, while y is
  // only 2 * 0.5 = 1.
  struct CASE
  {
    const char* what;
    float life, decay;
    int64_t ms;
    float scale;
    float expectLife, expectSize, expectY, expectRotation;
  } cases[] = {
    {"one second", 1.0f, 0.1f, 1000, 1.0f, 0.9f, 1.5f, 2.0f, 3.0f},
    {"half a second, scale 2", 1.0f, 0.5f, 500, 2.0f, 0.5f, 1.5f, 1.0f, 3.0f},
    {"scale 0 moves without ageing", 1.0f, 0.1f, 1000, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f},
    {"dies: size 0, no step", 0.05f, 0.1f, 1000, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"negative time is none", 1.0f, 0.1f, -500, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const CASE& c : cases)
  {
    POOLGENERATOR g;
    g.SetGrowth(0.5f);
    g.SetRotationSpeed(3.0f);
    PARTICLEDATA p = At(0, 0, 0);
    p.velocity[1] = 2.0f;
    p.life = c.life;
    p.decay = c.decay;
    p.size = 1.0f;
    g.UpdateParticle(p, c.ms, c.scale);
    EXPECT_NEAR(p.life, c.expectLife, 1e-5f) << c.what;
    EXPECT_NEAR(p.size, c.expectSize, 1e-5f) << c.what;
    EXPECT_NEAR(p.position[1], c.expectY, 1e-5f) << c.what;
    EXPECT_NEAR(p.rotation, c.expectRotation, 1e-5f) << c.what;
    // The place before the step is kept even when the particle moves, since the collider tests the
    // path between the two positions.
    EXPECT_EQ(p.previousPosition[1], 0.0f) << c.what;
  }
}

TEST_F(Particles, SpriteFrameFallsWithLife)
{
  POOLGENERATOR g;
  // The frame is life times the frame count, cut to a whole number: 0.74 * 4 = 2.96 gives 2. Full
  // life gives 4, one past the last frame, and comes back as 0.
  struct CASE
  {
    float life;
    uint32_t frame;
  } cases[] = {{1.0f, 0}, {0.99f, 3}, {0.75f, 3}, {0.74f, 2}, {0.5f, 2}, {0.49f, 1}, {0.25f, 1}, {0.24f, 0}, {0.0f, 0}};
  for (const CASE& c : cases)
    EXPECT_EQ(g.GetSpriteFrame(c.life, 4), c.frame) << c.life;
  EXPECT_EQ(g.GetSpriteFrame(-1.0f, 4), 0u);
  // NaN has no defined conversion to an integer and a count of 0 cannot be divided by, so both
  // need an answer of their own: frame 0.
  EXPECT_EQ(g.GetSpriteFrame(NAN, 4), 0u);
  EXPECT_EQ(g.GetSpriteFrame(0.5f, 0), 0u);
}

TEST_F(Particles, AffectorsByName)
{
  struct CASE
  {
    const char* name;
    float force[4];
  } cases[] = {
    {"fire", {0, 0.01f, 0, 0}},
    {"attractor", {1, 1, 1, 0}},
    {"airpressure", {0, 0.01f, 0, 0}},
    {"collider", {0, 0, 0, 0}},
  };
  for (const CASE& c : cases)
  {
    MOPRA::PARTICLE::AFFECTOR* affector = MOPRA::PARTICLE::AFFECTOR::Create(c.name);
    ASSERT_NE(affector, nullptr) << c.name;
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(affector->GetForce()[i], c.force[i]) << c.name;
    EXPECT_EQ(affector->GetOwner(), nullptr);
  }
  EXPECT_NE(dynamic_cast<MOPRA::PARTICLE::Fire*>(MOPRA::PARTICLE::AFFECTOR::Create("fire")), nullptr);
  EXPECT_NE(dynamic_cast<MOPRA::PARTICLE::Collider*>(MOPRA::PARTICLE::AFFECTOR::Create("collider")), nullptr);
  const uint32_t listed = MOPRA::PARTICLE::GetAffectors().size;
  // Names are matched by exact case. A name that is not known returns null and adds nothing to the
  // list.
  EXPECT_EQ(MOPRA::PARTICLE::AFFECTOR::Create("Fire"), nullptr);
  EXPECT_EQ(MOPRA::PARTICLE::AFFECTOR::Create(""), nullptr);
  EXPECT_EQ(MOPRA::PARTICLE::GetAffectors().size, listed);
}

TEST_F(Particles, AirPressureAddsPointSixPerSecondAtSixtyUpdates)
{
  MOPRA::PARTICLE::AFFECTOR* air = MOPRA::PARTICLE::AFFECTOR::Create("airpressure");
  PARTICLEDATA p = At(0, 0, 0);
  // Apply takes no elapsed time, so the push depends on the number of calls: 60 * 0.01 = 0.6. At
  // another update rate the speed gained per second would differ.
  for (int i = 0; i < 60; i++)
    air->Apply(p);
  EXPECT_NEAR(p.velocity[1], 0.6f, 1e-5f);
  EXPECT_EQ(p.velocity[0], 0.0f);
}

TEST_F(Particles, AttractorPullsTowardsItsNode)
{
  MOPRA::PARTICLE::AFFECTOR* attractor = MOPRA::PARTICLE::AFFECTOR::Create("attractor");
  PARTICLEDATA p = At(3, 0, 0);
  // Without a node it does nothing.
  attractor->Apply(p);
  EXPECT_EQ(p.velocity[0], 0.0f);
  attractor->CreateNode();
  attractor->GetNode()->SetPosition(3, 0, 0);
  // A zero distance must leave the velocity at zero; dividing by it would put NaN into the record.
  attractor->Apply(p); // on the particle: d is zero
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(p.velocity[i], 0.0f);
  attractor->GetNode()->SetPosition(5, 0, 0);
  attractor->Apply(p);
  // The offset is 5 - 3 = 2 and is divided by its square, 4, so the pull weakens with distance.
  // The matrices are not updated here, so Apply has to see the new position by itself.
  EXPECT_NEAR(p.velocity[0], 2.0f / 4.0f, 1e-5f);
  EXPECT_EQ(p.velocity[1], 0.0f);
}

TEST_F(Particles, FireColoursOverLife)
{
  auto bytes = [](float r, float g, float b) { return MOPRA::COLOR(r / 255, g / 255, b / 255, 1); };
  const MOPRA::COLOR c0 = bytes(255, 220, 100), c1 = bytes(255, 220, 0), c2 = bytes(255, 40, 0),
                     c3 = bytes(180, 180, 180), c4 = bytes(50, 50, 50);
  // At 0.26 the blend from c2 to c3 is (0.5 - 0.26) / 0.25 = 0.96 done. A life of exactly 0.25
  // belongs to the last band, where the factor is 1 - life, so it is already 0.75 of the way to
  // c4.
  struct CASE
  {
    float life;
    MOPRA::COLOR expected;
  } cases[] = {
    {1.0f, c0}, {0.75f, c1}, {0.5f, c2}, {0.26f, c2.Lerp(c3, 0.96f)}, {0.25f, c3.Lerp(c4, 0.75f)}, {0.0f, c4},
  };
  MOPRA::PARTICLE::AFFECTOR* fire = MOPRA::PARTICLE::AFFECTOR::Create("fire");
  for (const CASE& c : cases)
  {
    PARTICLEDATA p = At(0, 0, 0);
    p.life = c.life;
    // An alpha other than 1 shows that only red, green and blue are written.
    p.color[3] = 0.5f;
    fire->Apply(p);
    EXPECT_NEAR(p.color[0], c.expected.GetRed(), 1e-4f) << c.life;
    EXPECT_NEAR(p.color[1], c.expected.GetGreen(), 1e-4f) << c.life;
    EXPECT_NEAR(p.color[2], c.expected.GetBlue(), 1e-4f) << c.life;
    EXPECT_EQ(p.color[3], 0.5f) << c.life;
    // Fire replaces the push: the velocity is left alone.
    EXPECT_EQ(p.velocity[1], 0.0f);
  }
}

TEST_F(Particles, ColliderRecordsTheLaterMaskedObjectCrossed)
{
  KVECTOR<MOPRA::OBJECT*> scene;
  MOPRA::OBJECT* near = CubeAt(2);
  MOPRA::OBJECT* far = CubeAt(6);
  MOPRA::OBJECT* unmasked = CubeAt(10);
  // This cube answers to bit 2 alone, so a collider with mask 1 passes over it. The cubes span 1
  // to 3, 5 to 7 and 9 to 11 along X.
  unmasked->SetPickMask(2);
  scene.Add(near);
  scene.Add(far);
  scene.Add(unmasked);
  auto* collider = static_cast<MOPRA::PARTICLE::Collider*>(MOPRA::PARTICLE::AFFECTOR::Create("collider"));
  // From 0 to 8 the path crosses the first two cubes and the later one is recorded. From 12 to 14
  // it starts beyond the last cube, at 11, and hits nothing.
  struct CASE
  {
    const char* what;
    int32_t mask;
    bool withScene;
    float from, to;
    MOPRA::OBJECT* expected;
  } cases[] = {
    {"crosses both", 1, true, 0, 8, far},
    {"crosses the near one", 1, true, 0, 4, near},
    {"mask 0 never hits", 0, true, 0, 8, nullptr},
    {"other bit only", 2, true, 0, 12, unmasked},
    {"misses", 1, true, 12, 14, nullptr},
    {"no scene", 1, false, 0, 8, nullptr},
  };
  for (const CASE& c : cases)
  {
    collider->mask = c.mask;
    collider->SetScene(c.withScene ? &scene : nullptr);
    // One collider serves all cases, so Prepare has to clear the hit flag that an earlier case
    // left set.
    collider->Prepare();
    EXPECT_FALSE(collider->hit);
    PARTICLEDATA p = At(c.to, 0, 0);
    p.previousPosition[0] = c.from;
    collider->Apply(p);
    EXPECT_EQ(p.hitObject, c.expected) << c.what;
    EXPECT_EQ(collider->hit, c.expected != nullptr) << c.what;
    // A hit kills the particle at once by setting its life to 0; a miss leaves the 1 it started
    // with.
    EXPECT_EQ(p.life, c.expected ? 0.0f : 1.0f) << c.what;
  }
}

TEST_F(Particles, DeleteAllEmptiesBothLists)
{
  MOPRA::PARTICLE::AFFECTOR::Create("fire");
  MOPRA::PARTICLE::AFFECTOR::Create("collider");
  EXPECT_EQ(MOPRA::PARTICLE::GetAffectors().size, 2u);
  MOPRA::PARTICLE::DeleteAll();
  EXPECT_EQ(MOPRA::PARTICLE::GetAffectors().size, 0u);
  EXPECT_EQ(MOPRA::PARTICLE::GetGenerators().size, 0u);
}
