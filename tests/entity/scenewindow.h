#ifndef MOPRA_TESTS_ENTITY_SCENEWINDOW_H
#define MOPRA_TESTS_ENTITY_SCENEWINDOW_H

#include <cmath>
#include <cstdint>

#include <GL/glew.h>

#include "entity/moprabloom.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraframebuffer.h"
#include "entity/moprahdrfix.h"
#include "entity/mopralight.h"
#include "entity/mopraobject.h"
#include "entity/mopraoutline.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "tests/support/gltestwindow.h"

// Scenes drawn into the test window: a screen of the window's size, the
// scene's own camera and light blocks, and window pixels of world points.
namespace SCENEWINDOW
{
// Fresh blocks, bound to their binding points again; depth on; black.
inline void Prepare()
{
  MOPRA::SCREENWIDTH = GLTESTWINDOW::WIDTH;
  MOPRA::SCREENHEIGHT = GLTESTWINDOW::HEIGHT;
  MOPRA::CAMERA::ReleaseGLObjects();
  MOPRA::LIGHT::ReleaseGLObjects();
  MOPRA::ENTITY::ReleaseProgramGLObjects();
  GRPGL::SetDepthTest(true);
  GRPGL::SetDepthMask(true);
  GRPGL::SetClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The scene initialised without its grid, its camera orbiting 10 away and
// 30 degrees above the floor it is given: a flat box of the half size whose
// top is at y = 0.
inline MOPRA::OBJECT* FloorUnderOrbit(MOPRA::SCENE& scene, float half)
{
  scene.Init();
  scene.GetGrid()->SetVisible(false);
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  camera->SetMode(MOPRA::CAMERA::ORBIT);
  camera->SetAngles(-90, -30, 0);
  camera->SetDistance(10);
  MOPRA::OBJECT* floor = MOPRA::OBJECT::CreateCube(nullptr);
  floor->GetRootNode()->SetPosition(0, -0.01f, 0);
  floor->GetRootNode()->SetScaleXYZ(half, 0.01f, half);
  scene.Add(floor);
  return floor;
}

// Window pixel of a world point under the camera.
inline void Project(MOPRA::CAMERA* camera, float x, float y, float z, int& px, int& py)
{
  GRPMATRIX both;
  both.Multiply(camera->GetProjectionMatrix(), camera->GetViewMatrix());
  GRPVECTOR clip = both.Transform(x, y, z, 1.0f);
  px = (int)std::floor((clip.x / clip.w * 0.5f + 0.5f) * GLTESTWINDOW::WIDTH);
  py = (int)std::floor((clip.y / clip.w * 0.5f + 0.5f) * GLTESTWINDOW::HEIGHT);
}
// The floor's part pictured white, as the shadow program shows only its
// picture.
inline void PictureWhite(MOPRA::OBJECT* floor)
{
  MOPRA::MATERIAL* white =
    MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial({"white picture", {{0, "rgba(1,1,1,1)"}}});
  floor->GetParts()->data[0]->SetMaterial(white);
}

// The floor receives the light's shadows under a white picture.
inline void ReceiveShadows(MOPRA::OBJECT* floor, MOPRA::LIGHT* light)
{
  light->Upload();
  floor->SetProgram(MOPRA::ENTITY::GetShadowProgram(0));
  PictureWhite(floor);
}

// A point light 5 above the floor and a half-size cube 2 above it: the floor
// receives the cube's shadow. Shadows are switched on; the light is returned.
inline MOPRA::LIGHT* CubeShadowOnFloor(MOPRA::SCENE& scene, MOPRA::OBJECT* floor)
{
  MOPRA::LIGHT::SetShadows(true);
  MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
  light->GetNode()->SetPosition(0, 5, 0);
  scene.AddLight(light);
  MOPRA::OBJECT* blocker = MOPRA::OBJECT::CreateCube(nullptr);
  blocker->GetRootNode()->SetPosition(0, 2, 0);
  blocker->GetRootNode()->SetScale(0.5f);
  scene.Add(blocker);
  ReceiveShadows(floor, light);
  return light;
}

// The stage kinds a user makes for a scene's chain.
const int STAGE_KINDS = 5;
inline const char* const STAGE_NAMES[STAGE_KINDS] = {"plain", "gamma correction", "hdr", "bloom", "outline"};

inline MOPRA::FRAMEBUFFER* MakeStage(int kind, int32_t w, int32_t h)
{
  switch (kind)
  {
  case 0: return MOPRA::FRAMEBUFFER::CreatePostProcess("plain", w, h, nullptr);
  case 1: return MOPRA::FRAMEBUFFER::CreateGammaCorrection(w, h);
  case 2: return MOPRA::HDRFIX::Create(w, h, 2.2f, 1.0f);
  case 3: return MOPRA::BLOOM::Create(w, h);
  default: return MOPRA::OUTLINE::Create(w, h, 3.0f);
  }
}
} // namespace SCENEWINDOW

#endif
