/*
 * Exercises particle affectors, the generator factory, particle copying and sprite ageing, each on
 * small objects built in the test. The factory puts what it makes into a registry that outlives
 * the test, so objects are taken out of the registry first and then deleted by the test. Affectors
 * work by Apply, which changes the particle handed to it, and a sprite reports its end through the
 * observer subscribed to it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/grpobserver.h"
#include "geometry/grpparticleairpressure.h"
#include "geometry/grpparticleattractor.h"
#include "geometry/grpparticlefactory.h"
#include "geometry/grpparticlefire.h"
#include "geometry/grpparticlegenerator.h"
#include "geometry/grpsprite.h"
#include "graphics/grpnode.h"

using namespace GRPPARTICLE;

TEST(GrpParticle, FactoryMakesAffectorsByName)
{
  struct CASE
  {
    const char* name;
    bool made;
    float z; // the vector's z
  };
  const CASE cases[] = {{"fire", true, 0.01f}, {"attractor", true, 1.0f}, {"airpressure", true, 0.01f},
                        {"smoke", false, 0}, {"", false, 0}};
  for (const CASE& c : cases)
  {
    // The registry is shared, so its size is compared with the count just before the call, not
    // with a fixed number.
    uint32_t before = GetAffectorRegistry()->size;
    AFFECTOR* affector = CreateAffector(c.name);
    EXPECT_EQ(affector != nullptr, c.made) << c.name;
    EXPECT_EQ(GetAffectorRegistry()->size, before + (c.made ? 1u : 0u)) << c.name;
    if (!affector)
      continue;
    EXPECT_FLOAT_EQ(affector->GetVector()->z, c.z) << c.name;
    EXPECT_EQ(affector->GetSubjectType(), AFFECTOR_SUBJECT_TYPE);
    // Delete takes the pointer out of the registry but leaves the object alive; freeing the object
    // first would leave a dangling entry.
    GetAffectorRegistry()->Delete(affector);
    delete affector;
  }
  GENERATOR* generator = CreateGenerator(u"spark.png");
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(GetGeneratorRegistry()->Find(generator), (int)GetGeneratorRegistry()->size - 1);
  EXPECT_EQ(generator->GetSubjectType(), GENERATOR_SUBJECT_TYPE);
  EXPECT_EQ(generator->GetPriority(), 200);
  EXPECT_EQ(generator->GetPoolSize(), 50);
  GetGeneratorRegistry()->Delete(generator);
  delete generator;
}

TEST(GrpParticle, AttractorPullsHarderOnNearParticles)
{
  GRPNODE node;
  node.SetPosition(1.0f, 0.0f, 0.0f);
  node.Update();
  node.UpdateWorldMatrix();
  Attractor attractor(&node);
  PARTICLE near, far;
  near.position = GRPVECTOR(0.5f, 0.0f, 0.0f);
  far.position = GRPVECTOR(-1.0f, 0.0f, 0.0f);
  attractor.Apply(&near);
  attractor.Apply(&far);
  // d / (|d|^2 + 1e-6): 0.5 / 0.25 = 2 and 2 / 4 = 0.5, toward the node.
  EXPECT_NEAR(near.velocity.x, 2.0f, 1e-4f);
  EXPECT_NEAR(far.velocity.x, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(near.velocity.y, 0.0f);
  attractor.Detach();
}

TEST(GrpParticle, FireColoursByLife)
{
  Fire fire;
  PARTICLE particle;
  particle.life = 0.5f;
  particle.velocity = GRPVECTOR(1.0f, 2.0f, 3.0f);
  fire.Apply(&particle);
  EXPECT_FLOAT_EQ(particle.color.GetAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(particle.color.GetRed(), 0.85f);
  EXPECT_FLOAT_EQ(particle.color.GetGreen(), 0.65f);
  EXPECT_FLOAT_EQ(particle.color.GetBlue(), 0.6f);
  // Fire leaves z at 3, while AirPressure adds 0.01 to it.
  EXPECT_FLOAT_EQ(particle.velocity.z, 3.0f);
  AirPressure air;
  air.Apply(&particle);
  EXPECT_FLOAT_EQ(particle.velocity.z, 3.01f);
}

TEST(GrpParticle, CopyMarksTheParticle)
{
  PARTICLE a, b;
  a.life = 0.7f;
  a.size = 0.3f;
  a.position = GRPVECTOR(1, 2, 3);
  b.CopyFrom(a);
  EXPECT_FLOAT_EQ(b.life, 0.7f);
  EXPECT_FLOAT_EQ(b.position.y, 2.0f);
  // Size is not copied: b keeps 0 although a has 0.3.
  EXPECT_FLOAT_EQ(b.size, 0.0f);
  EXPECT_EQ(b.copied, 1);
}

TEST(GrpSprite, HidesAndNotifiesAfterItsFramePassesOne)
{
  struct LISTENER : public GRPOBSERVER
  {
    int heard = 0;
    bool Notify(int event, GRPSUBJECT*) override
    {
      // The comparison adds 1 or 0, so other events are received but not counted.
      heard += event == GRPSPRITE_EVENT_FINISHED;
      return true;
    }
  } listener;
  struct CASE
  {
    int32_t repeats;
    int ages; // ages until hidden, 0 for never
  };
  // The frame grows by 0.1 per age; ten such steps in single precision
  // come to just above 1.
  const CASE cases[] = {{1, 10}, {2, 11}, {-1, 0}};
  // One repeat hides the sprite at age 10; a second costs one more age, not another ten, hence 11.
  // With -1 it is still visible after the 40 ages tried.
  for (const CASE& c : cases)
  {
    GRPSPRITE sprite(u"boom.png");
    listener.heard = 0;
    listener.Subscribe(&sprite);
    sprite.SetRepeats(c.repeats);
    PARTICLE particle;
    particle.life = 1.0f;
    particle.decay = 0.01f;
    particle.velocity = GRPVECTOR(1, 1, 1);
    int hiddenAt = 0;
    for (int i = 1; i <= 40 && !hiddenAt; i++)
    {
      sprite.Age(&particle);
      if (!sprite.IsVisible())
        hiddenAt = i;
    }
    EXPECT_EQ(hiddenAt, c.ages) << c.repeats;
    EXPECT_EQ(listener.heard, c.ages ? 1 : 0) << c.repeats;
    EXPECT_FLOAT_EQ(particle.velocity.x, 0.0f);
    // The sprite dies at the end of this pass but the listener is reused, so the subscription is
    // ended while both exist.
    listener.Unsubscribe(&sprite);
  }
}
