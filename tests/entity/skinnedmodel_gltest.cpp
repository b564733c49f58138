// A skinned FBX model drawn by the "skin" program while its animation
// bends the upper quad: the pixels follow the bone, not the bind pose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "entity/mopraanimation.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopracolor.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "graphics/grpgl.h"
#include "tests/entity/entityscene.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/testfolder.h"

namespace
{
using MODELFILES::ReadFixture;
using MODELFILES::WriteResource;

int Pixel(float world)
{
  return (int)((world + 2.0f) / 4.0f * GLTESTWINDOW::WIDTH);
}

class SkinnedModel : public ENTITYSCENE
{
};

bool IsBackground(float x, float y)
{
  uint8_t rgba[4];
  GLTESTWINDOW::ReadPixel(Pixel(x), Pixel(y), rgba);
  return rgba[0] == 51 && rgba[1] == 51 && rgba[2] == 102;
}
} // namespace

TEST_F(SkinnedModel, AnimationBendsTheDrawnMesh)
{
  TESTFOLDER folder;
  WriteResource("skinned.fbx", ReadFixture("skinned.fbx"));
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel("skinned.fbx", 0);
  ASSERT_TRUE(object);
  // Seen from +z: the scene root upright and lowered by 1.5.
  MOPRA::NODE* root = object->FindNode("root");
  root->SetRotation(0, 0, 0);
  root->SetPosition(0, -1.5f, 0);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  part->SetColor(MOPRA::COLOR(0.9f, 0.6f, 0.2f, 1.0f));
  part->SetCullFace(0);
  SetDirectionalLight(0, 0, -1, 0.6f, 0.4f, 0.0f);

  struct
  {
    float fraction;
    const char* picture;
  } poses[] = {{0.0f, "skinned_bind"}, {0.5f, "skinned_bent_45"}};
  for (auto& pose : poses)
  {
    object->GetPlayer()->SetState(0, MOPRA::ANIMATION::PLAYER::PAUSED);
    object->GetPlayer()->SetProgress(0, pose.fraction);
    object->Update();
    GRPGL::SetClearColor(0.2f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(part->Draw());
    Save(pose.picture);
    // The lower quad (x 0..1, y -1.5..-0.5) stays with "Hips".
    EXPECT_FALSE(IsBackground(0.5f, -1.0f)) << pose.picture;
    EXPECT_TRUE(IsBackground(-0.5f, -1.0f)) << pose.picture;
  }
  // Bent by 45 degrees about (0, -0.5) the upper quad is a diamond around
  // (0, 0.207): (-0.4, 0.2) is inside it, (0.85, 0.3) of the unbent quad
  // is not.
  EXPECT_FALSE(IsBackground(-0.4f, 0.2f));
  EXPECT_TRUE(IsBackground(0.85f, 0.3f));
  EXPECT_FALSE(IsBackground(0.0f, 0.8f));
}
