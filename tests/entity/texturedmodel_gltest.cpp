// A generated FBX model whose material embeds its PNG picture, loaded by
// LoadModel and drawn by an entity scene whose camera looks straight down
// on it (the reader lays the file's y-up square on the ground): each
// quadrant of the square shows the colour of the same quadrant of the
// picture, upright. Saved as "textured_model.png".
#include <gtest/gtest.h>

#include <string>

#include "entity/mopraentity.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimage.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "entity/mopracamera.h"
#include "entity/moprascene.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/modelfiles.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"

namespace
{
// The channels above half strength, as bits: red 1, green 2, blue 4.
int Channels(MOPRA::CAMERA* camera, float x, float y, float z)
{
  int px, py;
  SCENEWINDOW::Project(camera, x, y, z, px, py);
  uint8_t rgba[4];
  GLTESTWINDOW::ReadPixel(px, py, rgba);
  return (rgba[0] > 128 ? 1 : 0) | (rgba[1] > 128 ? 2 : 0) | (rgba[2] > 128 ? 4 : 0);
}

class TexturedModel : public ENTITYGLTEST
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
  }
};
} // namespace

TEST_F(TexturedModel, EmbeddedPictureCoversTheSquareUpright)
{
  TEXTUREFILES files;
  MODELFILES::WriteResource("textured.fbx", MODELFILES::ReadFixture("textured.fbx"));
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel("textured.fbx", 0);
  ASSERT_TRUE(object);
  ASSERT_EQ(object->GetParts()->GetSize(), 1u);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  ASSERT_TRUE(part->GetMaterial());
  EXPECT_EQ(part->GetProgram()->GetName(), "texture");
  // The picture came from the file, not from the graphics folder.
  MOPRA::TEXTURE* picture = MOPRA::TEXTURECACHE::GetInstance()->FindTexture("quadrants.png");
  ASSERT_TRUE(picture && picture->image);
  EXPECT_EQ(picture->image->width, 4);

  // The scene's camera 5 above the origin, looking down with the file's
  // up (its y, now -z) at the top of the window.
  MOPRA::SCENE scene;
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  MOPRA::CAMERA* camera = scene.GetCameras()->data[0];
  camera->SetPosition(0, 5, 0);
  camera->SetAngles(270, -90, 0);
  scene.Add(object);
  scene.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("textured_model.png"));

  // Quadrant centres of the square in the file, (x, y), on the ground at (x, 0, -y).
  struct
  {
    float x, y;
    int channels;
  } quadrants[] = {{-0.75f, 0.75f, 1}, {0.75f, 0.75f, 2}, {-0.75f, -0.75f, 4}, {0.75f, -0.75f, 7}};
  for (auto& q : quadrants)
    EXPECT_EQ(Channels(camera, q.x, 0, -q.y), q.channels) << q.x << ", " << q.y;
  int top, bottom, x;
  SCENEWINDOW::Project(camera, 0, 0, -1, x, top);
  SCENEWINDOW::Project(camera, 0, 0, 1, x, bottom);
  EXPECT_GT(top, bottom) << "the file's up is the window's up";
  // Outside the square: the clear colour.
  EXPECT_EQ(Channels(camera, 2.5f, 0, 0), 0);
}
