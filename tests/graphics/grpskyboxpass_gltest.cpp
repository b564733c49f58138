// The sky: a cube map drawn behind the scene in the direction each pixel of
// the camera looks.

#include <gtest/gtest.h>

#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
const GRPCOLOR YELLOW(1.0f, 1.0f, 0.0f, 1.0f);
const GRPCOLOR MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const GRPCOLOR CYAN(0.0f, 1.0f, 1.0f, 1.0f);

// The face colours in GL's order: +X, -X, +Y, -Y, +Z, -Z.
const GRPCOLOR* const FACE_COLORS[6] = {&RED, &GREEN, &BLUE, &YELLOW, &MAGENTA, &CYAN};

class SKYBOXPASSGL : public CHECKEDRENDERER
{
protected:
  // A 1 x 1 cube with one colour a face, in a material of the library.
  static GRPMATERIAL* SkyMaterial()
  {
    GRPTEXTURE* texture = new GRPTEXTURE();
    texture->SetName(u"sky");
    EXPECT_TRUE(texture->CreateCube(1, 1, 4, 8, GRPMATERIAL_LAYER_DIFFUSE));
    for (int face = 0; face < 6; face++)
    {
      uint8_t* p = texture->GetFramePixels(face);
      const GRPCOLOR& c = *FACE_COLORS[face];
      p[0] = (uint8_t)(c.GetRed() * 255);
      p[1] = (uint8_t)(c.GetGreen() * 255);
      p[2] = (uint8_t)(c.GetBlue() * 255);
      p[3] = 255;
    }
    return GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture);
  }

  // The camera at the origin looking at the point.
  static void Aim(GRPCAMERA* aimed, GRPNODE* target, float x, float y, float z)
  {
    aimed->SetPosition(0.0f, 0.0f, 0.0f);
    target->SetPosition(x, y, z);
    aimed->SetTarget(target);
  }
};

// Unit directions of the six faces, and the face each one shows.
const struct
{
  float direction[3];
  int face;
} LOOKS[] = {
  {{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5},
};
} // namespace

// Whichever way the scene's camera looks, the middle of the frame shows the
// face of the cube in that direction.
TEST_F(SKYBOXPASSGL, TheSkyTurnsWithTheScenesCamera)
{
  GRPPASS* sky = AddTypedPass("skybox", 999);
  sky->SetMaterial(SkyMaterial());
  GRPNODE* target = scene->CreateNode();
  for (const auto& look : LOOKS)
  {
    const float* d = look.direction;
    Aim(camera, target, 5 * d[0], 5 * d[1], 5 * d[2]);
    Frame(look.face == 0 ? "skyboxpass_positive_x.png" : nullptr);
    Expect(128, 128, *FACE_COLORS[look.face]);
  }
}

// A camera named to the pass is the one the sky turns with, whatever the
// scene's camera does.
TEST_F(SKYBOXPASSGL, TheSkyTakesTheCameraItIsGiven)
{
  GRPCAMERA* given = scene->CreateCamera();
  given->SetName(u"SkyCamera");
  GRPNODE* target = scene->CreateNode();
  Aim(given, target, 0.0f, 0.0f, 5.0f);
  GRPPASS* sky = AddTypedPass("skybox", 999);
  sky->SetCameraByName(u"SkyCamera");
  sky->SetMaterial(SkyMaterial());
  Frame("skyboxpass_given_camera.png");
  Expect(128, 128, MAGENTA);
}
