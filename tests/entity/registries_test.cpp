/*
 * Checks the ownership rules of the process-wide registries and caches for nodes, meshes, objects,
 * models, entities, particles, animations, textures and images. The tests fill a registry, look
 * entries up, empty it, then read its count or repeat a lookup to see that it starts over. Most
 * raw pointers made here are handed to a registry and not deleted by the test, so a registry that
 * fails to free one shows up as a leak. Since this state is static and outlives a test, each test
 * has to empty what it filled, or exact counts in a later one would be off.
 */
#include <gtest/gtest.h>

#include "entity/mopraanimation.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticle.h"
#include "entity/mopraparticleaffector.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"

// Each registry frees what it holds (LeakSanitizer checks) and starts over.
TEST(EntityRegistries, NodesAreNumberedFromZeroAfterEachRelease)
{
  // The number comes from a counter that DeleteAll must reset along with the list: without the
  // reset the node made after the release would be "Node 2".
  EXPECT_EQ(MOPRA::NODE::Create()->GetName(), "Node 0");
  EXPECT_EQ(MOPRA::NODE::Create()->GetName(), "Node 1");
  MOPRA::NODE::DeleteAll();
  EXPECT_EQ(MOPRA::NODE::GetRegisteredCount(), 0u);
  EXPECT_EQ(MOPRA::NODE::Create()->GetName(), "Node 0");
  MOPRA::NODE::DeleteAll();
}

TEST(EntityRegistries, MeshCache)
{
  MOPRA::MESH* box = MOPRA::MESH::GetMesh("mopra::mesh::box");
  EXPECT_EQ(MOPRA::MESH::GetMesh("mopra::mesh::box"), box);
  EXPECT_EQ(MOPRA::MESH::FindMesh("missing"), nullptr);
  MOPRA::MESH* loose = MOPRA::MESH::Create();
  EXPECT_EQ(MOPRA::MESH::FindMesh(""), nullptr);
  delete loose;
  MOPRA::MESH::DeleteAll();
  // From the release on, box dangles; the lookup must miss instead of handing out the old pointer.
  // The second DeleteAll then runs on a cache already emptied.
  EXPECT_EQ(MOPRA::MESH::FindMesh("mopra::mesh::box"), nullptr);
  MOPRA::MESH::DeleteAll();
}

TEST(EntityRegistries, ObjectsLeaveTheModelCacheBeforeTheyGo)
{
  // This object is held twice, by the object registry through Create and by the model cache under
  // its file name.
  MOPRA::OBJECT* loaded = MOPRA::OBJECT::Create();
  loaded->SetFileName("nivra.mopra");
  MOPRA::MODEL::AddToCache("nivra.mopra", loaded);
  MOPRA::OBJECT* only = new MOPRA::OBJECT(); // cached, not registered
  MOPRA::MODEL::AddToCache("other.fbx", only);
  MOPRA::OBJECT::Create();
  // Release order of the application's end: objects, then the model cache.
  MOPRA::OBJECT::DeleteAll();
  // Two entries went in and one is left: deleting the registered object took its own entry along.
  // Had "nivra.mopra" stayed, ClearCache would delete that object a second time.
  EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), 1u);
  EXPECT_EQ(MOPRA::MODEL::FindCached("nivra.mopra"), nullptr);
  EXPECT_TRUE(MOPRA::MODEL::ClearCache());
  EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), 0u);
}

// The other order: the objects the cache deletes leave the registry, which
// then frees only the rest.
TEST(EntityRegistries, ObjectsTheCacheDeletesLeaveTheRegistry)
{
  MOPRA::OBJECT* loaded = MOPRA::OBJECT::Create();
  loaded->SetFileName("nivra.mopra");
  MOPRA::MODEL::AddToCache("nivra.mopra", loaded);
  MOPRA::MODEL::AddToCache("other.fbx", new MOPRA::OBJECT()); // cached, not registered
  MOPRA::OBJECT* kept = MOPRA::OBJECT::Create();
  // Taken after both Create calls, so it counts loaded and kept but not the object made with new.
  // Clearing the cache deletes two objects, yet the count falls by one, for loaded.
  const uint32_t before = MOPRA::OBJECT::GetRegisteredCount();
  EXPECT_TRUE(MOPRA::MODEL::ClearCache());
  EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), 0u);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), before - 1);
  kept->SetFileName("kept.fbx"); // still alive
  MOPRA::OBJECT::DeleteAll();
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 0u);
}

TEST(EntityRegistries, EntitiesParticlesAndAnimations)
{
  MOPRA::ENTITY::Create();
  MOPRA::PARTICLE::INSTANCEDGENERATOR::Create("bullet2.png");
  MOPRA::PARTICLE::AFFECTOR::Create("collider");
  // The exact counts need both particle lists to be empty when the test starts.
  EXPECT_EQ(MOPRA::PARTICLE::GetGenerators().size, 1u);
  EXPECT_EQ(MOPRA::PARTICLE::GetAffectors().size, 1u);
  MOPRA::ENTITY::DeleteAll();
  MOPRA::PARTICLE::DeleteAll();
  EXPECT_EQ(MOPRA::ENTITY::GetRegisteredCount(), 0u);
  EXPECT_EQ(MOPRA::PARTICLE::GetAffectors().size, 0u);

  EXPECT_EQ(MOPRA::ANIMATION::GetSet("missing.fbx"), nullptr); // enters an empty entry
  MOPRA::ANIMATION::SET* set = new MOPRA::ANIMATION::SET();
  // RegisterSet is given no key, so the set must have its name before it is registered to be found
  // by it.
  set->SetName("nivra.fbx");
  MOPRA::ANIMATION::CLIP* clip = new MOPRA::ANIMATION::CLIP();
  // Ownership passes up a chain: the curve to the clip, the clip to the set, the set to the
  // registry. The one DeleteAll below has to free all of them.
  clip->GetCurves()->Add(new MOPRA::ANIMATION::CURVE());
  set->AddAnimation(clip);
  MOPRA::ANIMATION::RegisterSet(set);
  EXPECT_EQ(MOPRA::ANIMATION::GetSet("nivra.fbx"), set);
  // The failed lookup counts too: one entry for "missing.fbx" and one for "nivra.fbx" make 2.
  EXPECT_EQ(MOPRA::ANIMATION::GetRegisteredCount(), 2u);
  MOPRA::ANIMATION::DeleteAll();
  EXPECT_EQ(MOPRA::ANIMATION::GetRegisteredCount(), 0u);
}

TEST(EntityRegistries, TextureCache)
{
  MOPRA::TEXTURECACHE* cache = MOPRA::TEXTURECACHE::GetInstance();
  // Expects the default root, so a test that sets another must put it back.
  EXPECT_EQ(MOPRA::TEXTURECACHE::GetGraphicsRoot(), "resources/graphics/");
  MOPRA::TEXTURE* empty = cache->GetEmptyTexture("white");
  EXPECT_EQ(empty->folder, "resources/graphics/");
  EXPECT_EQ(cache->GetEmptyTexture("white"), empty);
  MOPRA::MATERIAL* material = new MOPRA::MATERIAL();
  material->name = "skin";
  // The cache already holds this texture under "white"; if the material freed it as well,
  // DelInstance would delete it twice.
  material->textures[0] = empty; // not deleted through the material
  cache->AddMaterial(material);
  EXPECT_EQ(cache->FindMaterial("skin"), material);
  MOPRA::TEXTURECACHE::DelInstance();
  // GetInstance builds a new cache here just for the check, which is why another DelInstance
  // follows.
  EXPECT_EQ(MOPRA::TEXTURECACHE::GetInstance()->FindTexture("white"), nullptr);
  MOPRA::TEXTURECACHE::DelInstance();
}

TEST(ImageCache, FindEntersEmptyEntriesAndTheLastAddWins)
{
  MOPRA::IMAGECACHE* cache = MOPRA::IMAGECACHE::GetInstance();
  EXPECT_EQ(cache->Find("missing.png"), nullptr);
  EXPECT_EQ(cache->GetSize(), 1u);
  MOPRA::IMAGE* first = new MOPRA::IMAGE();
  first->name = "a.png";
  // AllocateFrames is passed only the number of frames, so the size and channels have to be set
  // before it.
  first->width = first->height = 2;
  first->channels = 4;
  first->AllocateFrames(2);
  MOPRA::IMAGE* second = new MOPRA::IMAGE();
  second->name = "a.png";
  cache->Add(first);
  cache->Add(second);
  EXPECT_EQ(cache->Find("a.png"), second);
  EXPECT_EQ(cache->Find("A.png"), nullptr); // names differ by case
  // The replaced image is no longer the cache's; its owner frees it.
  delete first;
  // Frees second, and must cope with the entry for "missing.png", which has no image.
  MOPRA::IMAGECACHE::DelInstance();
  EXPECT_EQ(MOPRA::IMAGECACHE::GetInstance()->GetSize(), 0u);
  MOPRA::IMAGECACHE::DelInstance();
}
