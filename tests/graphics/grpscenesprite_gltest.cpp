/*
 * Puts a sprite that only counts calls through a scene's life in a real GL window. The scene takes
 * the sprite, updates and draws it on each render and deletes it when it is cleared, which the
 * sprite reports through a flag outside itself.
 */
#include <gtest/gtest.h>

#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpscenesprite.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/support/gltestwindow.h"

namespace
{
// Counts its steps and draws; tells when it is deleted.
class COUNTINGSPRITE : public GRPSCENESPRITE
{
public:
  explicit COUNTINGSPRITE(bool* gone) : gone(gone) {}
  ~COUNTINGSPRITE() override { *gone = true; }
  GRPSHADERPROGRAM* GetProgram() override { return nullptr; }
  void SetProgram(GRPSHADERPROGRAM*) override {}
  void ComputeMatrices(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*) override {}
  bool Draw(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*) override { return ++draws > 0; }
  bool DrawPass(const GRPMATRIX*, const GRPMATRIX*, const GRPMATRIX*, GRPSHADERPROGRAM*) override
  {
    return ++draws > 0;
  }
  void Update() override { updates++; }

  int updates = 0, draws = 0;
  // Points to a variable of the test, since the flag is read after the sprite is gone.
  bool* gone;
};
} // namespace

TEST(GrpSceneSprite, SceneStepsDrawsAndDeletesItsSprites)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  bool gone = false;
  {
    GRPSCENE scene;
    ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    COUNTINGSPRITE* sprite = new COUNTINGSPRITE(&gone);
    EXPECT_FALSE(scene.AddSprite(nullptr));
    EXPECT_TRUE(scene.AddSprite(sprite));
    EXPECT_EQ(scene.GetSprites()->size, 1u);
    scene.Render();
    scene.Render();
    EXPECT_EQ(sprite->updates, 2);
    // Draw and DrawPass share this counter, so a frame may add more than one.
    EXPECT_GE(sprite->draws, 2);
    EXPECT_TRUE(scene.DeleteAll());
    EXPECT_TRUE(gone);
    EXPECT_EQ(scene.GetSprites()->size, 0u);
  }
  // Comes after the inner block, so the scene is destroyed before the pass manager.
  GRPPASSMANAGER::DelInstance();
}
