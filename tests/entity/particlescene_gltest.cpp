// Particle generators in a scene's own frame: hidden ones draw nothing, and
// a light's cube shadows pass them by.
#include <cstdint>
#include <cstdlib> // srand
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticleinstancedgenerator.h"
#include "entity/mopraparticlepointgenerator.h"
#include "entity/moprascene.h"
#include "entity/mopratexturecache.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"
#include "tests/support/gltestwindow.h"

using MOPRA::PARTICLE::GENERATOR;
using MOPRA::PARTICLE::INSTANCEDGENERATOR;
using MOPRA::PARTICLE::POINTGENERATOR;

namespace
{
const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;

// How the generator is hidden from a frame on.
enum HIDING
{
  NOT_HIDDEN,
  HIDE_ENTITY,
  HIDE_NODE,
};

class ParticleSceneGL : public ENTITYGLTEST
{
protected:
  // The clock the generators read, a tenth of a second a frame.
  static inline int64_t now = 0;
  static int64_t Clock() { return now; }

  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
    files = new TEXTUREFILES();
    MOPRA::TEXTURECACHE::SetGraphicsRoot("resources/graphics");
    const uint8_t white[4] = {255, 255, 255, 255};
    TEXTUREFILES::Write("spark.png", 8, 8, white);
    GENERATOR::SetClock(Clock);
    while (glGetError() != GL_NO_ERROR)
    {
    }
  }

  void TearDown() override
  {
    GENERATOR::SetClock(nullptr);
    MOPRA::TEXTURECACHE::SetGraphicsRoot("");
    delete files;
    ENTITYGLTEST::TearDown();
  }

  // A generator of the kind (none for "none") at the place, rising; the
  // random spawns start from the same seed each time.
  static GENERATOR* Generator(const std::string& kind, float x, float y, float z)
  {
    srand(1);
    now = 1000000000;
    GENERATOR* made = nullptr;
    if (kind == "point")
      made = POINTGENERATOR::Create("spark.png");
    else if (kind == "instanced")
      made = INSTANCEDGENERATOR::Create("spark.png");
    if (!made)
      return nullptr;
    made->CreateNode();
    made->GetNode()->SetPosition(x, y, z);
    made->SetEmissionRate(20);
    made->SetSpeed(1);
    made->SetSpreadAngle(0);
    made->SetSize(kind == "point" ? 0.03f : 0.3f);
    made->SetGrowth(0);
    return made;
  }

  // A frame a tenth of a second after the one before, with no GL error.
  static std::vector<uint8_t> Frame(MOPRA::SCENE& scene, int frame)
  {
    now += 100000000;
    GRPGL::SetClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "frame " << frame;
    return GLTESTWINDOW::ReadPixels(0, 0, W, H);
  }

  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
  {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
  }

  // The generator of the kind at the middle of the orbit camera's view
  // (the floor taken out: the parts drawn after the particles would cover
  // them), hidden as the row says in frames 2 and 3 and shown from frame 4;
  // the window after each frame.
  static std::vector<std::vector<uint8_t>> Run(const std::string& kind, HIDING hiding)
  {
    MOPRA::SCENE scene;
    SCENEWINDOW::FloorUnderOrbit(scene, 3)->SetVisible(false);
    GENERATOR* generator = Generator(kind, 0, 0.5f, 0);
    if (generator)
      scene.AddEntity(generator);
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 1; frame <= FRAMES; frame++)
    {
      const bool hidden = frame == 2 || frame == 3;
      if (generator && hiding == HIDE_ENTITY)
        generator->SetVisible(!hidden);
      if (generator && hiding == HIDE_NODE)
        generator->GetNode()->SetVisibility(hidden ? 0.0f : 1.0f);
      frames.push_back(Frame(scene, frame));
    }
    return frames;
  }

  static const int FRAMES = 5;
  TEXTUREFILES* files = nullptr;
};
} // namespace

// A generator hidden (itself or its node) draws nothing: the frames are
// those of the scene without it; shown again, they are those of the
// generator never hidden.
TEST_F(ParticleSceneGL, AHiddenGeneratorDrawsNothingUntilShownAgain)
{
  const std::vector<std::vector<uint8_t>> without = Run("none", NOT_HIDDEN);
  for (const char* kind : {"point", "instanced"})
  {
    const std::vector<std::vector<uint8_t>> shown = Run(kind, NOT_HIDDEN);
    for (HIDING hiding : {HIDE_ENTITY, HIDE_NODE})
    {
      SCOPED_TRACE(std::string(kind) + (hiding == HIDE_ENTITY ? ", entity hidden" : ", node hidden"));
      const std::vector<std::vector<uint8_t>> hidden = Run(kind, hiding);
      for (int frame = 1; frame <= FRAMES; frame++)
      {
        const bool hiddenNow = frame == 2 || frame == 3;
        if (frame > 1)
        {
          EXPECT_GT(Differing(shown[frame - 1], without[frame - 1]), 0) << "drawn in frame " << frame;
        }
        EXPECT_EQ(Differing(hidden[frame - 1], hiddenNow ? without[frame - 1] : shown[frame - 1]), 0)
          << "frame " << frame;
      }
    }
  }
}

// Cube shadows of a point light with a generator of either kind in the
// scene: no GL error in any frame, the generator casts nothing (hidden, the
// frames are those without it) and the floor is shadowed and lit as
// without it.
TEST_F(ParticleSceneGL, CubeShadowsPassTheGeneratorsBy)
{
  const float shadowed[2] = {0.0f, 0.2f}, lit[2] = {2.5f, 0.2f};
  std::vector<uint8_t> without;
  for (const char* kind : {"none", "point", "instanced"})
    for (bool hidden : {true, false})
    {
      SCOPED_TRACE(std::string(kind) + (hidden ? ", hidden" : ", shown"));
      MOPRA::SCENE scene;
      MOPRA::OBJECT* floor = SCENEWINDOW::FloorUnderOrbit(scene, 6);
      SCENEWINDOW::CubeShadowOnFloor(scene, floor);
      GENERATOR* generator = Generator(kind, -2.5f, 0.2f, 0.2f);
      if (generator)
      {
        generator->SetVisible(!hidden);
        scene.AddEntity(generator);
      }
      std::vector<uint8_t> last;
      for (int frame = 1; frame <= 3; frame++)
        last = Frame(scene, frame);
      GLTESTWINDOW::WritePNG(TestOutPath(std::string("particlescene_shadow_") + kind + ".png"));
      MOPRA::CAMERA* camera = scene.GetCurrentCamera();
      if (!generator)
      {
        without = last;
        int sx = 0, sy = 0, lx = 0, ly = 0;
        SCENEWINDOW::Project(camera, shadowed[0], 0, shadowed[1], sx, sy);
        SCENEWINDOW::Project(camera, lit[0], 0, lit[1], lx, ly);
        EXPECT_LT(without[((size_t)sy * W + sx) * 4] + 40, without[((size_t)ly * W + lx) * 4]) << "the cube's shadow";
        continue;
      }
      if (hidden)
      {
        EXPECT_EQ(Differing(last, without), 0);
        continue;
      }
      int gx = 0, gy = 0;
      SCENEWINDOW::Project(camera, -2.5f, 0.2f, 0.2f, gx, gy);
      for (const float* at : {shadowed, lit})
      {
        int px = 0, py = 0;
        SCENEWINDOW::Project(camera, at[0], 0, at[1], px, py);
        ASSERT_GT(std::abs(px - gx), 16) << "the floor point is away from the particles";
        const size_t i = ((size_t)py * W + px) * 4;
        EXPECT_NEAR(last[i], without[i], 2) << "floor at " << at[0] << ", " << at[1];
      }
    }
}
