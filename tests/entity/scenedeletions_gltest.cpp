// Objects deleted one by one from a scene, in the orders a user deletes
// them: the rest stay listed in order, found, drawn, the current camera
// follows, and the scene then cleared or deleted frees each thing once
// (run under the sanitizers, a dangling entry or a second free shows).
#include <algorithm> // remove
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
public:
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
            {
              EXPECT_EQ(scene->FindObject("cube" + std::to_string(i)), cubes[i]);
            }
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

//---------------------------------------------------------------- seeded sequences

namespace
{
// The places of the cubes a sequence makes, and the screen sizes it gives.
const int SLOTS = 4;
const int32_t SIZES[3][2] = {{256, 256}, {200, 150}, {240, 200}};

enum CALL
{
  CALL_MAKE,
  CALL_REMOVE,
  CALL_ADD_BACK,
  CALL_DELETE,
  CALL_HIDE,
  CALL_CURRENT,
  CALL_STAGE,
  CALL_SWITCH,
  CALL_RESIZE,
  CALL_FRAME,
  CALLS
};
const char* const CALL_NAMES[CALLS] = {"make", "remove", "add back", "delete", "hide",
                                       "current", "stage", "switch", "resize", "frame"};

struct SLOT
{
  MOPRA::OBJECT* cube = nullptr; // null: none made, or deleted
  bool held = false;
  bool withCamera = false;
  bool hidden = false;
};

// The content a sequence of calls leaves, and the scene it was made in.
struct SEQUENCE
{
  std::unique_ptr<MOPRA::SCENE> scene;
  SLOT slots[SLOTS];
  std::vector<int> order;      // held slots in the order of their last add
  int current = -1;            // the slot whose camera is current; -1 the default
  std::vector<int> stages;     // kinds, in the chain's order
  std::vector<bool> enabled;
  int size = 0;
  std::string log;
};

void Resize(int size)
{
  MOPRA::FollowScreenSize(SIZES[size][0], SIZES[size][1]);
}

MOPRA::OBJECT* SlotCube(int slot, bool withCamera)
{
  MOPRA::OBJECT* cube = Cube(-3.0f + 2.0f * (float)slot, withCamera);
  if (withCamera)
    cube->GetCameras()->data[0]->SetDistance(4.0f + (float)slot);
  return cube;
}

void Leave(SEQUENCE& s, int slot)
{
  s.order.erase(std::remove(s.order.begin(), s.order.end(), slot), s.order.end());
  if (s.current == slot)
    s.current = -1;
}

// One call of the kind on the slot (r picks among choices); calls that do
// not apply change nothing.
void Call(SEQUENCE& s, int call, int slot, uint32_t r)
{
  SLOT& at = s.slots[slot];
  switch (call)
  {
  case CALL_MAKE:
    if (at.cube)
      return;
    at = SLOT{SlotCube(slot, r % 2), true, r % 2 == 1, false};
    s.scene->Add(at.cube);
    s.order.push_back(slot);
    break;
  case CALL_REMOVE:
    if (!at.held)
      return;
    s.scene->Remove(at.cube);
    at.held = false;
    Leave(s, slot);
    break;
  case CALL_ADD_BACK:
    if (!at.cube || at.held)
      return;
    s.scene->Add(at.cube);
    at.held = true;
    s.order.push_back(slot);
    break;
  case CALL_DELETE:
    if (!at.cube)
      return;
    DeleteCube(at.cube);
    Leave(s, slot);
    at = SLOT{};
    break;
  case CALL_HIDE:
    if (!at.cube)
      return;
    at.hidden = !at.hidden;
    at.cube->SetVisible(!at.hidden);
    break;
  case CALL_CURRENT:
    if (at.held && at.withCamera)
    {
      s.scene->SetCurrentCamera(at.cube->GetCameras()->data[0]);
      s.current = slot;
    }
    else
    {
      s.scene->SetCurrentCamera(s.scene->GetDefaultCamera());
      s.current = -1;
    }
    break;
  case CALL_STAGE:
    if (s.stages.size() >= 3)
      return;
    s.stages.push_back((int)(r % SCENEWINDOW::STAGE_KINDS));
    s.enabled.push_back(true);
    s.scene->AddPostProcess(SCENEWINDOW::MakeStage(s.stages.back(), MOPRA::SCREENWIDTH, MOPRA::SCREENHEIGHT));
    break;
  case CALL_SWITCH:
    if (s.stages.empty())
      return;
    {
      const size_t stage = r % s.stages.size();
      s.enabled[stage] = !s.enabled[stage];
      s.scene->GetPostProcesses()->data[stage]->SetEnabled(s.enabled[stage]);
    }
    break;
  case CALL_RESIZE:
    s.size = (int)(r % 3);
    Resize(s.size);
    break;
  default: SceneDeletionsGL::Frame(*s.scene); break;
  }
}

// The scene built straight to the sequence's content, at its last size.
SEQUENCE Straight(const SEQUENCE& s)
{
  SEQUENCE built;
  built.size = s.size;
  built.scene = AimedScene();
  for (size_t i = 0; i < s.stages.size(); i++)
  {
    built.scene->AddPostProcess(SCENEWINDOW::MakeStage(s.stages[i], MOPRA::SCREENWIDTH, MOPRA::SCREENHEIGHT));
    built.scene->GetPostProcesses()->data[i]->SetEnabled(s.enabled[i]);
  }
  for (int slot : s.order)
  {
    SLOT& at = built.slots[slot];
    at = SLOT{SlotCube(slot, s.slots[slot].withCamera), true, s.slots[slot].withCamera, s.slots[slot].hidden};
    at.cube->SetVisible(!at.hidden);
    built.scene->Add(at.cube);
  }
  if (s.current >= 0)
    built.scene->SetCurrentCamera(built.slots[s.current].cube->GetCameras()->data[0]);
  return built;
}

void Dispose(SEQUENCE& s)
{
  s.scene.reset();
  for (SLOT& at : s.slots)
    if (at.cube)
      DeleteCube(at.cube);
}

// The objects and cameras the scene lists: the held cubes in the order of
// their last add, the default camera and theirs.
void ExpectLists(SEQUENCE& s)
{
  std::vector<MOPRA::OBJECT*> objects;
  std::vector<MOPRA::CAMERA*> cameras = {s.scene->GetDefaultCamera()};
  for (int slot : s.order)
  {
    objects.push_back(s.slots[slot].cube);
    if (s.slots[slot].withCamera)
      cameras.push_back(s.slots[slot].cube->GetCameras()->data[0]);
  }
  KVECTOR<MOPRA::OBJECT*>* listed = s.scene->GetObjects();
  EXPECT_EQ(std::vector<MOPRA::OBJECT*>(listed->data, listed->data + listed->size), objects);
  KVECTOR<MOPRA::CAMERA*>* aimed = s.scene->GetCameras();
  EXPECT_EQ(std::vector<MOPRA::CAMERA*>(aimed->data, aimed->data + aimed->size), cameras);
  MOPRA::CAMERA* current =
    s.current >= 0 ? s.slots[s.current].cube->GetCameras()->data[0] : s.scene->GetDefaultCamera();
  EXPECT_EQ(s.scene->GetCurrentCamera(), current);
}

// One call: its kind, the slot it is made on, and a number that picks
// among its choices (a camera or none, a size, a stage kind, a stage).
struct CALLED
{
  int call;
  int slot;
  uint32_t choice;
};

// The calls run in a scene made at the first size, then a frame: its
// pixels and lists against the straight build. True when they agree.
bool RunCalls(const std::vector<CALLED>& calls)
{
  Resize(0);
  SEQUENCE s;
  s.scene = AimedScene();
  for (const CALLED& called : calls)
  {
    s.log += "{" + std::string(CALL_NAMES[called.call]) + ", " + std::to_string(called.slot) + ", " +
             std::to_string(called.choice) + "} ";
    Call(s, called.call, called.slot, called.choice);
  }
  const std::vector<uint8_t> drawn = SceneDeletionsGL::Frame(*s.scene);
  ExpectLists(s);
  SEQUENCE built = Straight(s);
  const std::vector<uint8_t> straight = SceneDeletionsGL::Frame(*built.scene);
  const bool same = SameColours(drawn, straight);
  EXPECT_TRUE(same) << s.log << ": " << LitPixels(drawn) << " lit pixels for " << LitPixels(straight);
  Dispose(s);
  Dispose(built);
  Resize(0);
  return same && !::testing::Test::HasFailure();
}

// A short sequence of calls drawn from the seed.
std::vector<CALLED> SeededCalls(uint32_t seed, int length)
{
  std::vector<CALLED> calls;
  uint32_t r = seed * 2654435761u + 1;
  for (int i = 0; i < length; i++)
  {
    r = r * 1664525u + 1013904223u;
    calls.push_back({(int)((r >> 8) % CALLS), (int)((r >> 16) % SLOTS), (r >> 24) % 60});
  }
  return calls;
}
} // namespace

// Sequences that drew unlike the straight build, shrunk: the current
// camera's cube deleted, a stage made between two sizes.
TEST_F(SceneDeletionsGL, ShrunkSequencesDrawAsBuiltStraight)
{
  const std::vector<CALLED> cases[] = {
    {{CALL_MAKE, 1, 1}, {CALL_CURRENT, 1, 0}, {CALL_FRAME, 0, 0}, {CALL_DELETE, 1, 0}, {CALL_MAKE, 2, 0},
     {CALL_MAKE, 3, 1}},
    {{CALL_MAKE, 1, 0}, {CALL_RESIZE, 0, 1}, {CALL_STAGE, 0, 3}, {CALL_RESIZE, 0, 0}},
  };
  for (const std::vector<CALLED>& calls : cases)
    RunCalls(calls);
}

// A fixed list of seeds, each a short sequence of a user's calls ending in
// a frame: drawn and listed as the scene built straight to what it left.
TEST_F(SceneDeletionsGL, SeededSequencesDrawAsBuiltStraight)
{
  for (uint32_t seed = 1; seed <= 250; seed++)
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (!RunCalls(SeededCalls(seed, 10)))
      break;
  }
}
