// Objects deleted one by one from a scene, in the orders a user deletes
// them: the rest stay listed in order, found, drawn, the current camera
// follows, and the scene then cleared or deleted frees each thing once
// (run under the sanitizers, a dangling entry or a second free shows).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/support/gltestwindow.h"

namespace
{
const int COUNT = 6;

struct DELETIONS
{
  const char* name;
  std::vector<int> order; // indices of the cubes, in the order deleted
};

const DELETIONS ORDERS[] = {
  {"first to last", {0, 1, 2, 3, 4, 5}},
  {"last to first", {5, 4, 3, 2, 1, 0}},
  {"every other one", {0, 2, 4}},
};

// The view of the row of cubes along x.
void Aim(MOPRA::CAMERA* camera)
{
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  camera->SetAngles(-90, -20, 0);
  camera->SetDistance(14);
  camera->SetTarget(0, 0, 0);
}

float CubeX(int i)
{
  return -5.0f + 2.0f * (float)i;
}

class SceneDeletionsGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
  }

  static std::vector<uint8_t> Frame(MOPRA::SCENE& scene)
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }

  // The cube's centre is pictured: its pixel differs from the empty frame's.
  static bool Drawn(MOPRA::CAMERA* camera, int cube, const std::vector<uint8_t>& frame,
                    const std::vector<uint8_t>& empty)
  {
    int px = 0, py = 0;
    SCENEWINDOW::Project(camera, CubeX(cube), 0, 0, px, py);
    const size_t at = ((size_t)py * GLTESTWINDOW::WIDTH + (size_t)px) * 4;
    return frame[at] != empty[at] || frame[at + 1] != empty[at + 1] || frame[at + 2] != empty[at + 2];
  }
};
} // namespace

TEST_F(SceneDeletionsGL, ObjectsDeletedOneByOneLeaveTheRestInOrderAndDrawn)
{
  const uint32_t registered = MOPRA::OBJECT::GetRegisteredCount();
  for (const DELETIONS& deletions : ORDERS)
    for (bool withCameras : {false, true})
      for (bool cleared : {false, true})
      {
        SCOPED_TRACE(std::string(deletions.name) + (withCameras ? ", with cameras" : ", no cameras") +
                     (cleared ? ", then cleared" : ", then the scene deleted"));
        auto scene = std::make_unique<MOPRA::SCENE>();
        scene->Init();
        scene->GetGrid()->SetVisible(false);
        MOPRA::CAMERA* eye = scene->GetCurrentCamera();
        Aim(eye);
        const std::vector<uint8_t> empty = Frame(*scene);

        std::vector<MOPRA::OBJECT*> cubes;
        for (int i = 0; i < COUNT; i++)
        {
          MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
          cube->SetName("cube" + std::to_string(i));
          cube->GetRootNode()->SetPosition(CubeX(i), 0, 0);
          cube->GetRootNode()->SetScaleXYZ(0.6f, 0.6f, 0.6f);
          if (withCameras)
          {
            cube->GetCameras()->Add(new MOPRA::CAMERA());
            Aim(cube->GetCameras()->data[0]);
          }
          scene->Add(cube);
          cubes.push_back(cube);
        }
        // The view is the camera of the cube deleted last, when cubes have
        // cameras: current until its cube goes.
        MOPRA::CAMERA* view = eye;
        if (withCameras)
          view = scene->SetCurrentCamera(cubes[deletions.order.back()]->GetCameras()->data[0]);
        std::vector<uint8_t> frame = Frame(*scene);
        for (int i = 0; i < COUNT; i++)
          EXPECT_TRUE(Drawn(view, i, frame, empty)) << "cube " << i;

        std::vector<bool> gone(COUNT, false);
        for (size_t step = 0; step < deletions.order.size(); step++)
        {
          const int doomed = deletions.order[step];
          MOPRA::OBJECT::Unregister(cubes[doomed]);
          delete cubes[doomed];
          gone[doomed] = true;
          const bool last = step + 1 == deletions.order.size();
          if (withCameras && last)
          {
            // The default camera is current again.
            EXPECT_EQ(scene->GetCurrentCamera(), eye);
            EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), eye);
            view = eye;
          }
          else
          {
            EXPECT_EQ(scene->GetCurrentCamera(), view);
            EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), view);
          }

          std::vector<MOPRA::OBJECT*> objects;
          std::vector<MOPRA::CAMERA*> cameras = {eye};
          for (int i = 0; i < COUNT; i++)
            if (!gone[i])
            {
              objects.push_back(cubes[i]);
              if (withCameras)
                cameras.push_back(cubes[i]->GetCameras()->data[0]);
            }
          KVECTOR<MOPRA::OBJECT*>* listed = scene->GetObjects();
          EXPECT_EQ(std::vector<MOPRA::OBJECT*>(listed->data, listed->data + listed->size), objects) << step;
          KVECTOR<MOPRA::CAMERA*>* aimed = scene->GetCameras();
          EXPECT_EQ(std::vector<MOPRA::CAMERA*>(aimed->data, aimed->data + aimed->size), cameras) << step;
          EXPECT_EQ(scene->FindObject("cube" + std::to_string(doomed)), nullptr);

          frame = Frame(*scene);
          for (int i = 0; i < COUNT; i++)
          {
            if (!gone[i])
              EXPECT_EQ(scene->FindObject("cube" + std::to_string(i)), cubes[i]);
            EXPECT_EQ(Drawn(view, i, frame, empty), !gone[i]) << "cube " << i << " after step " << step;
          }
        }

        if (cleared)
        {
          scene->Clear();
          EXPECT_EQ(scene->GetObjects()->size, 0u);
          EXPECT_EQ(scene->GetCameras()->size, 0u);
          scene.reset();
        }
        else
        {
          scene.reset();
          for (int i = 0; i < COUNT; i++)
            if (!gone[i])
            {
              MOPRA::OBJECT::Unregister(cubes[i]);
              delete cubes[i];
            }
        }
        EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), registered);
      }
}

namespace
{
// How the object whose camera is current leaves, and what is added after.
struct CAMERAGONE
{
  const char* name;
  bool deleted;
  bool laterWithCamera;
};

const CAMERAGONE CAMERAS_GONE[] = {
  {"removed, then an object with a camera", false, true},
  {"removed, then an object without one", false, false},
  {"deleted, then an object with a camera", true, true},
  {"deleted, then an object without one", true, false},
};

MOPRA::OBJECT* Cube(float x, bool withCamera)
{
  MOPRA::OBJECT* cube = MOPRA::OBJECT::CreateCube(nullptr);
  cube->GetRootNode()->SetPosition(x, 0, 0);
  if (withCamera)
  {
    MOPRA::CAMERA* close = new MOPRA::CAMERA();
    Aim(close);
    close->SetDistance(3);
    cube->GetCameras()->Add(close);
  }
  return cube;
}

// Initialised without grid, its default camera aimed at the row.
std::unique_ptr<MOPRA::SCENE> AimedScene()
{
  auto scene = std::make_unique<MOPRA::SCENE>();
  scene->Init();
  scene->GetGrid()->SetVisible(false);
  Aim(scene->GetCurrentCamera());
  return scene;
}

// Whether two frames show the same colours (alpha aside).
bool SameColours(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
      return false;
  return true;
}

int LitPixels(const std::vector<uint8_t>& frame)
{
  int lit = 0;
  for (size_t i = 0; i < frame.size(); i += 4)
    lit += frame[i] || frame[i + 1] || frame[i + 2];
  return lit;
}

void DeleteCube(MOPRA::OBJECT* cube)
{
  MOPRA::OBJECT::Unregister(cube);
  delete cube;
}
} // namespace

// The object whose camera is current leaves (removed or deleted) after a
// frame and another takes its place, then one more comes with or without a
// camera: every later frame, before and after the screen's size changes,
// is the frame of the scene built without the first object, drawn by its
// default camera.
TEST_F(SceneDeletionsGL, TheCurrentCamerasObjectGoneLeavesTheDefaultCameraCurrent)
{
  for (const CAMERAGONE& way : CAMERAS_GONE)
  {
    SCOPED_TRACE(way.name);
    auto scene = AimedScene();
    MOPRA::CAMERA* eye = scene->GetCurrentCamera();
    MOPRA::OBJECT* first = Cube(0, true);
    scene->Add(first);
    scene->SetCurrentCamera(first->GetCameras()->data[0]);
    Frame(*scene);
    if (way.deleted)
      DeleteCube(first);
    else
      scene->Remove(first);
    MOPRA::OBJECT* second = Cube(0, false);
    scene->Add(second);
    MOPRA::OBJECT* third = Cube(2.5f, way.laterWithCamera);
    scene->Add(third);
    EXPECT_EQ(scene->GetCurrentCamera(), eye);
    EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), eye);

    auto straight = AimedScene();
    MOPRA::OBJECT* straightSecond = Cube(0, false);
    MOPRA::OBJECT* straightThird = Cube(2.5f, way.laterWithCamera);
    straight->Add(straightSecond);
    straight->Add(straightThird);
    for (int size : {0, 1})
    {
      SCOPED_TRACE(size ? "screen resized" : "screen as made");
      MOPRA::SCREENWIDTH = size ? 200 : GLTESTWINDOW::WIDTH;
      MOPRA::SCREENHEIGHT = size ? 150 : GLTESTWINDOW::HEIGHT;
      for (int frame = 0; frame < 2; frame++)
      {
        const std::vector<uint8_t> drawn = Frame(*scene);
        EXPECT_EQ(scene->GetCurrentCamera(), eye);
        const std::vector<uint8_t> built = Frame(*straight);
        EXPECT_EQ(straight->GetCurrentCamera(), straight->GetDefaultCamera());
        EXPECT_GT(LitPixels(built), 0);
        EXPECT_TRUE(SameColours(drawn, built)) << "frame " << frame << ": " << LitPixels(drawn) << " lit pixels for "
                                    << LitPixels(built);
      }
    }
    MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
    MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
    scene.reset();
    straight.reset();
    for (MOPRA::OBJECT* cube : {second, third, straightSecond, straightThird})
      DeleteCube(cube);
    if (!way.deleted)
      DeleteCube(first);
  }
}

