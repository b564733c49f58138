// A scene emptied (Clear, DeleteAll) or deleted with memory running out
// (tests/support/refusal.h): each request of the teardown refused in turn,
// with every kind of member the scene lists. The teardown throws nothing
// and ends whole: what the scene owns is gone and its lists are empty, the
// lights it was given stay listed and watched (deleted afterwards by their
// owner, they leave the list) and are never deleted by the scene. Then the
// call again with memory, the user's deletions in both orders, and no node
// or mesh left.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpscene.h"
#include "graphics/grpscenesprite.h"
#include "tests/graphics/scenetest.h"
#include "tests/graphics/scenetools.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

class STILLSPRITE : public GRPSCENESPRITE
{
public:
  GRPSHADERPROGRAM* GetProgram() override { return nullptr; }
  void SetProgram(GRPSHADERPROGRAM*) override {}
  void ComputeMatrices(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*) override {}
  bool Draw(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*) override { return true; }
  bool DrawPass(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*, GRPSHADERPROGRAM*) override { return true; }
  void Update() override {}
};

GRPLIGHT* Light(int32_t type)
{
  GRPLIGHT* light = new GRPLIGHT();
  light->SetType(type);
  return light;
}

// An object of two elements on nodes of its own, a camera and a light of
// the type given.
GRPOBJECT* MakeObject(int32_t lightType)
{
  GRPOBJECT* object = new GRPOBJECT();
  for (int i = 0; i < 2; i++)
    object->CreateElement()->SetMesh(SquareMesh());
  object->CreateCamera();
  object->CreateLight()->SetType(lightType);
  return object;
}

// A scene holding every kind of member, and the lights given to it (the
// user's, one of each type).
struct MADE
{
  GRPSCENE* scene = nullptr;
  std::vector<GRPLIGHT*> lights;

  MADE()
  {
    scene = new GRPSCENE();
    EXPECT_TRUE(scene->Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    for (int32_t type : {GRPLIGHT_TYPE_POINT, GRPLIGHT_TYPE_DIRECTIONAL, GRPLIGHT_TYPE_SPOT})
    {
      EXPECT_TRUE(scene->AddObject(MakeObject(type)));
      lights.push_back(Light(type));
      EXPECT_TRUE(scene->AddLight(lights.back()));
    }
    GRPOBJECT* debug = MakeObject(GRPLIGHT_TYPE_POINT);
    EXPECT_TRUE(scene->AddObject(debug));
    scene->GetDebugObjects()->Add(debug);
    for (int i = 0; i < 20; i++)
      EXPECT_NE(scene->CreateCamera(), nullptr);
    EXPECT_NE(scene->CreateLight(), nullptr);
    for (int i = 0; i < 3; i++)
      EXPECT_NE(scene->CreateNode(), nullptr);
    GRPELEMENT* alone = new GRPELEMENT();
    alone->SetMesh(SquareMesh());
    EXPECT_TRUE(scene->AddElement(alone));
    // A pass whose camera the scene lists (the pass deletes it).
    GRPPASS* pass = new GRPPASS(u"extra");
    EXPECT_TRUE(pass->SetCamera(scene->CreateCamera()));
    EXPECT_TRUE(scene->AddPass(pass));
    EXPECT_TRUE(scene->AddSprite(new STILLSPRITE()));
    EXPECT_NE(scene->CreateViewport(), nullptr);
    EXPECT_NE(scene->CreateViewport(), nullptr);
  }

  // Emptied: nothing it owned listed, the user's lights listed in their
  // order.
  void ExpectEmptied() const
  {
    EXPECT_EQ(scene->GetObjects()->size, 0u);
    EXPECT_EQ(scene->GetNodes()->size, 0u);
    EXPECT_EQ(scene->GetCameras()->size, 0u);
    EXPECT_EQ(scene->GetElements()->size, 0u);
    EXPECT_EQ(scene->GetSprites()->size, 0u);
    EXPECT_EQ(scene->GetViewports()->size, 0u);
    EXPECT_EQ(scene->GetDebugObjects()->size, 0u);
    EXPECT_EQ(scene->GetPasses()->first, nullptr);
    EXPECT_EQ(scene->GetMainPass(), nullptr);
    // Each listed and watched, or (no memory to watch it again) neither.
    KVECTOR<GRPLIGHT*>* listed = scene->GetLights();
    std::vector<GRPLIGHT*> kept;
    for (GRPLIGHT* light : lights)
    {
      const bool watched = light->GetObservers()->Find(scene) >= 0;
      if (watched)
        kept.push_back(light);
      EXPECT_EQ(scene->GetSubjects()->Find(light) >= 0, watched);
    }
    EXPECT_EQ(std::vector<GRPLIGHT*>(listed->data, listed->data + listed->size), kept);
  }

  // The user's lights deleted (each leaves the list, which the scene reads
  // again), then the scene; or the scene first.
  void Delete(bool lightsFirst)
  {
    if (lightsFirst)
    {
      for (GRPLIGHT* light : lights)
        delete light;
      EXPECT_EQ(scene->GetLights()->size, 0u);
      EXPECT_TRUE(scene->RebuildLightData());
    }
    delete scene;
    if (!lightsFirst)
      for (GRPLIGHT* light : lights)
        delete light;
  }
};

struct CASE
{
  const char* what;
  // The teardown; false when it deletes the scene.
  bool (*call)(GRPSCENE*);
};

bool Clear(GRPSCENE* scene)
{
  scene->Clear();
  return true;
}

bool DeleteAll(GRPSCENE* scene)
{
  return scene->DeleteAll();
}

bool Destroy(GRPSCENE* scene)
{
  delete scene;
  return false;
}

typedef SCENETEST SCENEREFUSAL;
} // namespace

TEST_F(SCENEREFUSAL, ATeardownEndsWholeAtEveryRefusedRequest)
{
  const CASE cases[] = {{"Clear", Clear}, {"DeleteAll", DeleteAll}, {"the destructor", Destroy}};
  for (const CASE& c : cases)
    for (bool lightsFirst : {true, false})
    {
      SCOPED_TRACE(std::string(c.what) + (lightsFirst ? ", lights deleted first" : ", scene deleted first"));
      const uint32_t meshes = GRPMESH::GetLiveCount();
      const int32_t nodes = GRPPROFILER::frame.nodes.load();
      uint64_t requests = 0;
      {
        MADE made;
        requests = CountRequests([&] { c.call(made.scene); }, KINDS);
        if (c.call != Destroy)
        {
          made.ExpectEmptied();
          made.Delete(lightsFirst);
        }
        else
          for (GRPLIGHT* light : made.lights)
            delete light;
      }
      EXPECT_GT(requests, 0u);
      for (uint64_t n = 1; n <= requests + 1; n++)
      {
        SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
        {
          MADE made;
          bool kept = false;
          EXPECT_NO_THROW(kept = Refused(n, [&] { return c.call(made.scene); }, KINDS));
          if (kept)
          {
            made.ExpectEmptied();
            // Asked again with memory: the same.
            EXPECT_TRUE(made.scene->DeleteAll());
            made.ExpectEmptied();
            made.Delete(lightsFirst);
          }
          else
          {
            // Left alive and whole by the scene that went.
            for (GRPLIGHT* light : made.lights)
            {
              EXPECT_EQ(light->GetObservers()->size, 0u);
              delete light;
            }
          }
        }
        EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
        EXPECT_EQ(GRPPROFILER::frame.nodes.load(), nodes);
      }
    }
}

// An object of the scene deleted by its owner, each request of its
// teardown refused in turn: the scene lists none of its members after, and
// empties and goes whole.
TEST_F(SCENEREFUSAL, AnObjectDeletedByItsOwnerLeavesTheSceneWhole)
{
  const uint32_t meshes = GRPMESH::GetLiveCount();
  const int32_t nodes = GRPPROFILER::frame.nodes.load();
  uint64_t requests = 0;
  for (uint64_t n = 0; n <= requests + 1; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    MADE made;
    GRPOBJECT* object = made.scene->GetObjects()->data[2];
    const uint32_t cameras = made.scene->GetCameras()->size - 2;
    const uint32_t lights = made.scene->GetLights()->size - 1;
    if (n == 0)
      requests = CountRequests([&] { delete object; }, KINDS);
    else
      EXPECT_NO_THROW(Refused(n, [&] { delete object; }, KINDS));
    EXPECT_EQ(made.scene->GetObjects()->size, 3u);
    EXPECT_EQ(made.scene->GetCameras()->size, cameras);
    EXPECT_EQ(made.scene->GetLights()->size, lights);
    EXPECT_TRUE(made.scene->DeleteAll());
    made.ExpectEmptied();
    made.Delete(n % 2 == 0);
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshes);
    EXPECT_EQ(GRPPROFILER::frame.nodes.load(), nodes);
  }
}
