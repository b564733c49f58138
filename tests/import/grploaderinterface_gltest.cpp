#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grpobjectlibrary.h"
#include "graphics/grpprofiler.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "import/grploader.h"
#include "import/grploaderinterface.h"
#include "import/grploadertask.h"
#include "tests/import/importfolder.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"

namespace
{
class RECORDER : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    events.push_back(event);
    return true;
  }
  std::vector<int> events;
};

// Two frames of the loading screen (the progress is fed on odd frames),
// written as the picture.
void DrawFrames(GRPLOADERINTERFACE* screen, GRPRENDERER* renderer, const std::string& picture)
{
  for (int i = 0; i < 2; i++)
  {
    GRPPROFILER::BeginFrame();
    screen->Update();
    renderer->Clear();
    renderer->Render();
  }
  GLTESTWINDOW::WritePNG(TestOutPath(picture));
}
} // namespace

class LoadingScreen : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    scene = new GRPSCENE(window->GetScreen());
    ASSERT_TRUE(scene->Init(7));
  }
  void TearDown() override { delete scene; }

  GRPSCENE* scene = nullptr;
};

TEST_F(LoadingScreen, ShowsItsPlaneAndPutsTheLoadedObjectIntoTheScene)
{
  GRPLOADERINTERFACE* screen = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  RECORDER recorder;
  screen->AddObserver(&recorder);
  ASSERT_TRUE(screen->Init());
  GRPELEMENT* plane = screen->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_GE(scene->GetElements()->Find(plane), 0);
  EXPECT_EQ(plane->GetName()->ConvertToStdString(), "LoaderScreenPlane");

  GRPLOADERTASK task;
  GRPOBJECT* object = new GRPOBJECT();
  task.SetTarget(object);
  EXPECT_TRUE(screen->Notify(GRPSUBJECT_EVENT_LOADED, &task));
  EXPECT_EQ(screen->GetPercent(), 100.0f);
  EXPECT_EQ(scene->GetObjects()->Find(object), (int)scene->GetObjects()->size - 1);
  EXPECT_EQ(recorder.events, (std::vector<int>{GRPSUBJECT_EVENT_LOADED}));

  // A failed file is passed on and stops the sender's notification.
  EXPECT_FALSE(screen->Notify(GRPSUBJECT_EVENT_LOADFAILED, &task));
  EXPECT_EQ(recorder.events.back(), GRPSUBJECT_EVENT_LOADFAILED);

  screen->Close();
  EXPECT_EQ(scene->GetElements()->Find(plane), -1);
  EXPECT_EQ(screen->GetPlane(), nullptr);
  EXPECT_TRUE(screen->IsCancelled());
  delete screen;
}

// Whichever goes first, the other is left without a dangling pointer.
TEST_F(LoadingScreen, OutlivesOrPrecedesItsScene)
{
  GRPLOADERINTERFACE* first = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  ASSERT_TRUE(first->Init());
  delete first; // the scene still holds and later deletes the plane
  scene->Render();

  GRPLOADERINTERFACE* second = new GRPLOADERINTERFACE(scene, u"missing.png", nullptr);
  ASSERT_TRUE(second->Init());
  delete scene;
  scene = nullptr;
  EXPECT_EQ(second->GetScene(), nullptr);
  EXPECT_EQ(second->GetPlane(), nullptr);
  second->Close();
  delete second;
}

// The plane shows the bar and the picture; once the task has loaded its
// file the object takes their place.
TEST(LoadingScreenPicture, BarAndPictureThenTheLoadedObject)
{
  GLTESTWINDOW* window = GLTESTWINDOW::Get();
  ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  IMPORTFOLDER folder;
  // White pictures: the test does not depend on the channel order.
  std::vector<uint8_t> white(32 * 32 * 4, 255);
  ASSERT_TRUE(stbi_write_png((folder.GetGraphics() + "picture.png").c_str(), 32, 32, 4, white.data(), 32 * 4));
  ASSERT_TRUE(stbi_write_png((folder.GetGraphics() + "green.png").c_str(), 4, 4, 4, white.data(), 4 * 4));
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  folder.Write("cover.mtl", "newmtl Cover\nKd 1 1 1\nmap_Kd green.png\n");
  folder.Write("cover.obj", "mtllib cover.mtl\n# object Cover\nv -10 -10 0\nv 10 -10 0\nv 0 10 0\n"
                            "vt 0.5 0.5\nvn 0 0 1\nusemtl Cover\nf 1/1/1 2/1/1 3/1/1\n");

  GRPSCENE* scene = nullptr;
  GRPRENDERER* renderer = TESTRENDERER::Create(window, scene);
  ASSERT_NE(renderer, nullptr);
  GRPCAMERA* camera = scene->CreateCamera();
  scene->SelectCamera(camera);

  GRPLOADERINTERFACE* screen = new GRPLOADERINTERFACE(scene, u"picture.png", nullptr);
  ASSERT_TRUE(screen->Init());
  ASSERT_TRUE(screen->AddFile(u"cover.obj", 1021));
  GRPLOADERTASK* task = screen->GetLoader()->GetTasks()->data[screen->GetLoader()->GetTasks()->size - 1];
  task->SetDone(0.5f);
  screen->Notify(GRPSUBJECT_EVENT_LOADPROGRESS, task);
  EXPECT_FLOAT_EQ(screen->GetPercent(), 50.0f);
  auto frame = [&](const char* picture) { DrawFrames(screen, renderer, picture); };
  frame("loading_screen.png");
  uint8_t bar[4], right[4], middle[4], side[4];
  GLTESTWINDOW::ReadPixel(20, 12, bar);
  GLTESTWINDOW::ReadPixel(236, 12, right);
  GLTESTWINDOW::ReadPixel(128, 128, middle);
  GLTESTWINDOW::ReadPixel(190, 128, side);
  EXPECT_GT(bar[0], 20);     // the bar's colour, left of 50 %
  EXPECT_LT(bar[1], 5);
  EXPECT_LT(right[0], 5);    // nothing right of it
  EXPECT_GT(middle[1], 200); // the picture in the middle
  EXPECT_LT(side[1], 5);     // black around it

  task->Load(); // nothing in the engine runs a task: the test does
  EXPECT_FLOAT_EQ(screen->GetPercent(), 100.0f);
  EXPECT_EQ(screen->GetPlane()->GetVisibility(), 0.0f);
  // The loaded object has no camera of the scene's: the screen selects none
  // and the application chooses one.
  scene->SelectCamera(camera);
  frame("loading_screen_loaded.png");
  GLTESTWINDOW::ReadPixel(20, 12, bar);
  GLTESTWINDOW::ReadPixel(190, 128, side);
  EXPECT_GT(bar[1], 200);  // the white object covers the bar's place
  EXPECT_GT(side[1], 200); // and what was black

  screen->Close();
  delete screen;
  delete renderer;
  GRPOBJECTLIBRARY::DelInstance();
}

// "LoadingRing" on the loading screen: a ring of radii 60 and 80 about the
// window's centre for a 160 px picture, lit (0.3 at time 0) clockwise from
// 12 o'clock to the progress, the picture (grey 100) in the middle under it.
// "LoadingBar" on the same screen shows its picture too.
TEST(LoadingScreenPicture, RingLightsClockwiseToTheProgressAroundThePicture)
{
  GLTESTWINDOW* window = GLTESTWINDOW::Get();
  ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  IMPORTFOLDER folder;
  const int SIZE = 160, GREY = 100, SAMPLES = 24;
  std::vector<uint8_t> grey(SIZE * SIZE * 4, GREY);
  for (size_t i = 3; i < grey.size(); i += 4)
    grey[i] = 255;
  ASSERT_TRUE(stbi_write_png((folder.GetGraphics() + "ring.png").c_str(), SIZE, SIZE, 4, grey.data(), SIZE * 4));
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  folder.Write("wait.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const struct
  {
    const char16_t* program;
    float progress; // 0..1
  } rows[] = {{u"LoadingRing", 0.25f}, {u"LoadingRing", 0.6f}, {u"LoadingBar", 0.6f}};
  GRPSCENE* scene = nullptr;
  GRPRENDERER* renderer = TESTRENDERER::Create(window, scene);
  ASSERT_NE(renderer, nullptr);
  GRPCAMERA* camera = scene->CreateCamera();
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.progress) + (row.program[7] == 'R' ? " ring" : " bar"));
    scene->SelectCamera(camera);
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetInstance()->FindProgram(row.program);
    ASSERT_NE(program, nullptr);
    GRPLOADERINTERFACE* screen = new GRPLOADERINTERFACE(scene, u"ring.png", program);
    ASSERT_TRUE(screen->Init());
    ASSERT_TRUE(screen->AddFile(u"wait.obj", 1021));
    GRPLOADERTASK* task = screen->GetLoader()->GetTasks()->data[screen->GetLoader()->GetTasks()->size - 1];
    task->SetDone(row.progress);
    screen->Notify(GRPSUBJECT_EVENT_LOADPROGRESS, task);
    const std::string name = row.program[7] == 'R' ? "ring" : "bar";
    DrawFrames(screen, renderer, "loading_" + name + "_" + std::to_string((int)(row.progress * 100)) + ".png");
    uint8_t middle[4], outside[4];
    GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, middle);
    GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2 + 100, GLTESTWINDOW::HEIGHT / 2 + 100, outside);
    EXPECT_NEAR(middle[1], GREY, 2);
    EXPECT_LT(outside[1], 5);
    if (name == "ring")
    {
      // Sample k at the middle of its 1/24 of the turn, radius 70.
      int lit = 0;
      for (int k = 0; k < SAMPLES; k++)
      {
        const double turn = (k + 0.5) / SAMPLES, a = 2 * 3.14159265358979 * turn;
        uint8_t rgba[4];
        GLTESTWINDOW::ReadPixel((int)std::floor(GLTESTWINDOW::WIDTH / 2 + 70 * std::sin(a)),
                                (int)std::floor(GLTESTWINDOW::HEIGHT / 2 + 70 * std::cos(a)), rgba);
        EXPECT_NEAR(rgba[1], turn < row.progress ? GREY + 0.3 * 255 : GREY, 3) << "sample " << k;
        lit += rgba[1] > GREY + 38;
      }
      EXPECT_EQ(lit, row.progress < 0.5f ? 6 : 14);
    }
    screen->Close();
    delete screen;
  }
  delete renderer;
  GRPOBJECTLIBRARY::DelInstance();
}
