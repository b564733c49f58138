// A point light's cube shadows: the receiving program lights the floor for
// the eye of the frame's camera (Blinn-Phong worked out here).

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entitygltest.h"
#include "tests/entity/scenewindow.h"
#include "tests/support/gltestwindow.h"

namespace
{
struct V3
{
  double x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a)
{
  const double l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

const V3 LIGHT_AT = {0, 5, 0};
// A part without a material is lit as one made in code.
const double SHININESS = 32;

// Ambient 0.3 x 0.3 plus Lambert and Blinn-Phong under a 0.3 grey light,
// on a white floor (normal +y) at the point, seen from the eye.
double BlinnPhong(V3 point, V3 eye)
{
  const V3 n = {0, 1, 0};
  const V3 l = Normalize(LIGHT_AT - point);
  const V3 h = Normalize(l + Normalize(eye - point));
  return 0.09 + 0.3 * std::max(Dot(n, l), 0.0) + 0.3 * std::pow(std::max(Dot(n, h), 0.0), SHININESS);
}

// The floor point (y = 0) seen through the centre of the pixel.
V3 FloorAt(const GRPMATRIX& viewProjection, int px, int py)
{
  GRPMATRIX inverse = viewProjection;
  inverse.Inverse();
  const float x = (px + 0.5f) / GLTESTWINDOW::WIDTH * 2 - 1, y = (py + 0.5f) / GLTESTWINDOW::HEIGHT * 2 - 1;
  GRPVECTOR a = inverse.Transform(x, y, -1, 1), b = inverse.Transform(x, y, 0, 1);
  const V3 near = {a.x / a.w, a.y / a.w, a.z / a.w}, far = {b.x / b.w, b.y / b.w, b.z / b.w};
  const double s = near.y / (near.y - far.y);
  return {near.x + s * (far.x - near.x), 0, near.z + s * (far.z - near.z)};
}

class CubeShadowViewGL : public ENTITYGLTEST
{
protected:
  void SetUp() override
  {
    ENTITYGLTEST::SetUp();
    SCENEWINDOW::Prepare();
  }
};
} // namespace

// The camera orbits the origin; on the floor the highlight lies where the
// light mirrors into the eye. Two frames from two places: each is lit for
// its own eye.
TEST_F(CubeShadowViewGL, TheHighlightFollowsTheFramesEye)
{
  MOPRA::LIGHT::SetShadows(true);
  MOPRA::SCENE scene;
  scene.Init();
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  camera->SetDistance(10);
  MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
  light->GetNode()->SetPosition((float)LIGHT_AT.x, (float)LIGHT_AT.y, (float)LIGHT_AT.z);
  scene.AddLight(light);
  // A flat box whose top is the floor at y = 0.
  MOPRA::OBJECT* floor = MOPRA::OBJECT::CreateCube(nullptr);
  floor->GetRootNode()->SetPosition(0, -0.01f, 0);
  floor->GetRootNode()->SetScaleXYZ(8, 0.01f, 8);
  scene.Add(floor);
  SCENEWINDOW::ReceiveShadows(floor, light);
  GRPGL::SetClearColor(0, 0, 0, 1);

  for (float yaw : {-90.0f, -30.0f})
  {
    SCOPED_TRACE(yaw);
    camera->SetAngles(yaw, -30, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Update();
    GLTESTWINDOW::WritePNG(TestOutPath("cubeshadow_view_" + std::to_string((int)-yaw) + ".png"));
    const GRPVECTOR e = camera->GetPosition();
    const V3 eye = {e.x, e.y, e.z};
    // The mirror point: on the floor between the light's and the eye's feet,
    // at the fraction light height / (light height + eye height).
    const double t = LIGHT_AT.y / (LIGHT_AT.y + eye.y);
    GRPMATRIX both;
    both.Multiply(camera->GetProjectionMatrix(), camera->GetViewMatrix());
    for (double f : {t, 0.5 * t})
    {
      GRPVECTOR clip = both.Transform((float)(eye.x * f), 0, (float)(eye.z * f), 1.0f);
      const int px = (int)((clip.x / clip.w * 0.5f + 0.5f) * GLTESTWINDOW::WIDTH);
      const int py = (int)((clip.y / clip.w * 0.5f + 0.5f) * GLTESTWINDOW::HEIGHT);
      const V3 point = FloorAt(both, px, py);
      uint8_t p[4];
      GLTESTWINDOW::ReadPixel(px, py, p);
      EXPECT_NEAR(p[0], 255 * BlinnPhong(point, eye), 2) << "at " << f << " of the way to the eye";
    }
  }
}
