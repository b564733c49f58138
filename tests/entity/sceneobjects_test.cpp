// Objects held by scenes: one that goes leaves every scene that holds it,
// with its cameras, whichever goes first (run under the sanitizers, a
// dangling entry shows as a use after free).
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"

using MOPRA::CAMERA;
using MOPRA::OBJECT;
using MOPRA::SCENE;

namespace
{
OBJECT* Named(const char* name, bool withCamera)
{
  OBJECT* object = new OBJECT();
  object->SetName(name);
  if (withCamera)
    object->GetCameras()->Add(new CAMERA());
  return object;
}
} // namespace

TEST(SceneObjects, AnObjectThatGoesLeavesEveryScene)
{
  for (bool sceneFirst : {false, true})
  {
    SCOPED_TRACE(sceneFirst ? "a scene goes first" : "the object goes first");
    SCENE* first = new SCENE();
    SCENE* second = new SCENE();
    OBJECT* box = Named("box", true);
    OBJECT* other = Named("other", false);
    first->Add(box);
    first->Add(other);
    first->Add(box);
    second->Add(box);
    EXPECT_EQ(first->GetCameras()->size, 2u);
    if (sceneFirst)
    {
      delete first;
      delete box;
      EXPECT_EQ(second->FindObject("box"), nullptr);
      EXPECT_EQ(second->GetObjects()->size, 0u);
      EXPECT_EQ(second->GetCameras()->size, 0u);
      delete second;
    }
    else
    {
      delete box;
      for (SCENE* scene : {first, second})
      {
        EXPECT_EQ(scene->FindObject("box"), nullptr);
        EXPECT_EQ(scene->GetCameras()->size, 0u);
      }
      EXPECT_EQ(first->FindObject("other"), other);
      EXPECT_EQ(first->GetObjects()->size, 1u);
      delete second;
      delete first;
    }
    delete other;
    EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
  }
}

TEST(SceneObjects, ARemovedObjectStaysAliveAndNoLongerTellsTheScene)
{
  SCENE scene;
  OBJECT* box = Named("box", true);
  scene.Add(box);
  scene.SetCurrentCamera(box->GetCameras()->data[0]);
  scene.Remove(box);
  EXPECT_EQ(scene.FindObject("box"), nullptr);
  EXPECT_EQ(scene.GetCameras()->size, 0u);
  EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
  EXPECT_EQ(box->GetName(), "box");
  scene.Remove(box); // no longer held: nothing
  scene.Remove(nullptr);
  delete box;
  EXPECT_EQ(scene.GetObjects()->size, 0u);
  EXPECT_EQ(CAMERA::GetCurrent(), nullptr);
}
