// A generated FBX model whose material embeds its PNG picture, loaded by
// LoadModel and drawn by an entity scene whose camera looks straight down
// on it (the reader lays the file's y-up square on the ground): each
// quadrant of the square shows the colour of the same quadrant of the
// picture, upright. Saved as "textured_model.png".
#include <gtest/gtest.h>

#include <cmath>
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

// Two files, one quad each, whose materials are both named "M": the first
// with a red picture and the Phong exponent 6, the second with a blue one
// and no exponent (32, as a material made in code). Loaded one after the
// other and drawn side by side by the shadow receiver under a point light at
// (0, 4, 0) seen from (0, 14, 0), each keeps its own picture and highlight.
TEST_F(TexturedModel, MaterialsOfOneNameInTwoFilesStayApart)
{
  TEXTUREFILES files;
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  TEXTUREFILES::Write("red.png", 1, 1, red);
  TEXTUREFILES::Write("blue.png", 1, 1, blue);
  MODELFILES::WriteResource("a.fbx", MODELFILES::ReadFixture("material-m-red.fbx"));
  MODELFILES::WriteResource("b.fbx", MODELFILES::ReadFixture("material-m-blue.fbx"));
  MOPRA::OBJECT* a = MOPRA::MODEL::LoadModel("a.fbx", 0);
  MOPRA::OBJECT* b = MOPRA::MODEL::LoadModel("b.fbx", 0);
  ASSERT_TRUE(a && b);

  MOPRA::LIGHT::SetShadows(true);
  MOPRA::SCENE scene;
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  MOPRA::CAMERA* camera = scene.GetCameras()->data[0];
  camera->SetPosition(0, 14, 0);
  camera->SetAngles(270, -90, 0);
  MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
  light->GetNode()->SetPosition(0, 4, 0);
  scene.AddLight(light);
  light->Upload();
  // Each square (half size 3) 3.5 off the middle.
  a->GetRootNode()->SetPosition(-3.5f, 0, 0);
  b->GetRootNode()->SetPosition(3.5f, 0, 0);
  // The squares only receive.
  for (MOPRA::OBJECT* object : {a, b})
  {
    object->SetProgram(MOPRA::ENTITY::GetShadowProgram(0));
    object->GetParts()->Get(0)->SetCastsShadow(false);
    scene.Add(object);
  }
  scene.Update();
  GLTESTWINDOW::WritePNG(TestOutPath("material_name_two_files.png"));

  // Blinn-Phong of the receiver's grey 0.3 at (+-2, 0, 0): 0.3 x 0.3 +
  // 0.3 N.L + 0.3 (N.H)^n, times the picture.
  struct
  {
    float x;
    int channel;
    float exponent;
  } sides[] = {{-2, 0, 6}, {2, 2, 32}};
  for (const auto& side : sides)
  {
    const double toLight[2] = {-side.x, 4}, toEye[2] = {-side.x, 14};
    const double l = std::hypot(toLight[0], toLight[1]), e = std::hypot(toEye[0], toEye[1]);
    const double half[2] = {toLight[0] / l + toEye[0] / e, toLight[1] / l + toEye[1] / e};
    const double level =
        0.09 + 0.3 * toLight[1] / l + 0.3 * std::pow(half[1] / std::hypot(half[0], half[1]), side.exponent);
    int px, py;
    SCENEWINDOW::Project(camera, side.x, 0, 0, px, py);
    uint8_t rgba[4];
    GLTESTWINDOW::ReadPixel(px, py, rgba);
    for (int c = 0; c < 3; c++)
      EXPECT_NEAR(rgba[c], c == side.channel ? level * 255 : 0, 3) << "x " << side.x << " channel " << c;
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
