// A node advances once a frame, whatever lists of the scene it is on and
// however many passes light or cast from it: a square whose node is a
// light or a camera shows the frame of its animated picture that the
// frame count gives, through the renderer's own frames, pixels read back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "tests/graphics/framesimage.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
// The picture's five frames: red, green, blue, yellow, magenta.
const std::vector<std::vector<uint8_t>> FRAMES = {
  {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 0, 255, 255}};

// What the square's node is.
enum KIND
{
  PLAIN,
  POINT_OF_SCENE,
  SPOT_OF_SCENE,
  POINT_OF_OBJECT,
  SPOT_OF_OBJECT,
  CAMERA
};

// The passes that draw it: the main pass unlit or lit, with or without a
// shadows pass before it.
enum PASSES
{
  UNLIT,
  LIT,
  LIT_AND_SHADOWS
};

const char* const KINDS[] = {"node",
                             "point light of the scene",
                             "spot light of the scene",
                             "point light of an object",
                             "spot light of an object",
                             "camera"};
const char* const PASSES_DRAWING[] = {"unlit", "lit", "lit beside shadows"};

class NODEFRAMEGL : public CHECKEDRENDERER
{
protected:
  // The square's node as the row makes it; the object holds the square.
  GRPNODE* MakeNode(KIND kind, GRPOBJECT* object)
  {
    switch (kind)
    {
    case PLAIN: return scene->CreateNode();
    case POINT_OF_SCENE: return scene->CreateLight();
    case SPOT_OF_SCENE:
    {
      GRPLIGHT* light = scene->CreateLight();
      light->SetType(GRPLIGHT_TYPE_SPOT);
      return light;
    }
    case POINT_OF_OBJECT:
    case SPOT_OF_OBJECT:
    {
      GRPLIGHT* light = object->CreateLight();
      light->SetType(kind == SPOT_OF_OBJECT ? GRPLIGHT_TYPE_SPOT : GRPLIGHT_TYPE_POINT);
      return light;
    }
    case CAMERA: return scene->CreateCamera();
    }
    return nullptr;
  }

  // One kind under one set of passes, in a renderer of its own from the
  // second row on: six frames, the square's picture and time after each.
  void Row(KIND kind, PASSES passes, int row)
  {
    if (row > 1)
    {
      RENDERERFIXTURE::TearDown();
      RENDERERFIXTURE::SetUp();
    }
    GRPTEXTURE* texture = new GRPTEXTURE();
    texture->SetName((u"nodeframe" + std::u16string(1, (char16_t)(u'a' + row))).c_str());
    FRAMESIMAGE image(FRAMES);
    ASSERT_TRUE(texture->CreateFromImage(&image, 0));
    texture->SetLinearFilter(false);
    GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture);
    ASSERT_NE(material, nullptr);

    GRPOBJECT* object = new GRPOBJECT();
    GRPNODE* node = MakeNode(kind, object);
    ASSERT_NE(node, nullptr);
    GRPELEMENT* square = object->CreateElement();
    square->SetMesh(SquareMesh());
    square->SetNode(node);
    square->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Texture"));
    node->SetMaterial(material);
    node->SetTextureAnimationTime(0.0f);
    node->SetTextureAnimationStep(1.0f);
    scene->AddObject(object);
    // A light for the lit passes to light with when the square's node is none.
    if (kind == PLAIN || kind == CAMERA)
      scene->CreateLight()->SetPosition(0.0f, 0.0f, 10.0f);
    scene->GetMainPass()->SetUseLights(passes != UNLIT);
    if (passes == LIT_AND_SHADOWS)
      AddTypedPass("shadows", 0);

    const bool casts = passes == LIT_AND_SHADOWS && kind != PLAIN && kind != CAMERA;
    for (int frame = 1; frame <= 6; frame++)
    {
      Frame(frame == 6 ? ("nodeframe_" + std::to_string(row) + ".png").c_str() : nullptr);
      EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
      // The first draw uploads the picture (with its first frame); the
      // light the shadows pass casts from is turned away for its faces, so
      // its square is not seen: its time tells.
      if (frame > 1 && !casts)
      {
        EXPECT_EQ(ShownFrame(), frame % 5) << "after frame " << frame;
      }
      EXPECT_EQ(node->GetTextureAnimationTime(), (float)frame) << "after frame " << frame;
    }
  }

  // The index of the picture's frame at the window's centre, by the
  // channels it lights (a pass may darken the square); -1 for none.
  static int ShownFrame()
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, p);
    for (size_t i = 0; i < FRAMES.size(); i++)
      if ((p[0] > 40) == (FRAMES[i][0] > 0) && (p[1] > 40) == (FRAMES[i][1] > 0) && (p[2] > 40) == (FRAMES[i][2] > 0))
        return (int)i;
    return -1;
  }
};
} // namespace

// The node's texture time starts at 0 and steps 1 a frame: after frame f
// the square shows frame f mod 5.
TEST_F(NODEFRAMEGL, ASquareOnALightOrCameraShowsOneFrameOfItsPictureAFrame)
{
  int row = 0;
  for (int kind = PLAIN; kind <= CAMERA; kind++)
    for (int passes = UNLIT; passes <= LIT_AND_SHADOWS; passes++)
    {
      SCOPED_TRACE(std::string(KINDS[kind]) + ", " + PASSES_DRAWING[passes]);
      Row((KIND)kind, (PASSES)passes, ++row);
    }
}
