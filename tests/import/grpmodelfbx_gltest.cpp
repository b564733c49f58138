// The textured, skinned strip of tools/fbx/fbxmodelscene.py loaded through
// the model front end and drawn in a classic scene with the program the
// reader chose, at two times of its animation: at frame 0 the strip stands
// upright (x 0..1, y 0..2; red below, blue above); at frame 30 "Arm" has
// turned 90 degrees about z around (0, 1) and the upper, blue half lies to
// the left of the joint while the lower, red half stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpobject.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderprogram.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
enum SHADE
{
  BLACK,
  RED,
  BLUE,
  OTHER
};

// The dominant colour at a world point of the z = 0 plane: the camera at
// (0, 1, 6) shows 40 pixels a unit around the window's centre.
SHADE ShadeAt(float x, float y)
{
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel((int)(128.0f + 40.0f * x), (int)(128.0f + 40.0f * (y - 1.0f)), p);
  if (p[0] < 10 && p[1] < 10 && p[2] < 10)
    return BLACK;
  if (p[0] > 40 && p[0] > 3 * p[2] && p[1] < 10)
    return RED;
  if (p[2] > 40 && p[2] > 3 * p[0] && p[1] < 10)
    return BLUE;
  return OTHER;
}
} // namespace

class ModelFbxPicture : public GLTEST
{
};

TEST_F(ModelFbxPicture, SkinnedStripDrawnAtTwoAnimationTimes)
{
  IMPORTFOLDER folder;
  IMPORTSCENE view(window, 0.0f, 1.0f, 6.0f);
  ASSERT_TRUE(view.ready);
  GRPLIGHT* light = view.scene->CreateLight();
  light->SetPosition(0.0f, 1.0f, 10.0f);
  light->SetDiffuseColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  light->SetSpecularColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  view.scene->RebuildLightData();

  GRPMODEL::RegisterReader("fbx", GRPMODELFBX::Make);
  GRPMODEL front;
  GRPOBJECT* object = front.Load(u"skinned-textured.fbx", 0);
  GRPMODEL::RegisterReader("fbx", nullptr);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 1u);
  GRPELEMENT* strip = object->GetElements()->data[0];
  ASSERT_NE(strip->GetSkin(), nullptr);
  // The textured skinning program, chosen at the end of the load.
  ASSERT_NE(strip->GetProgram(), nullptr);
  EXPECT_TRUE(*strip->GetProgram()->GetName() == u"Skinning");
  view.scene->AddObject(object);
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  ASSERT_NE(control, nullptr);

  const struct
  {
    int frame;
    float x, y;
    SHADE shade;
  } points[] = {
      {0, 0.5f, 0.4f, RED},   {0, 0.5f, 1.6f, BLUE},   {0, -0.5f, 1.5f, BLACK}, {0, 1.5f, 1.0f, BLACK},
      {30, 0.5f, 0.4f, RED},  {30, -0.6f, 1.2f, BLUE}, {30, 0.5f, 1.7f, BLACK}, {30, -0.6f, 1.8f, BLACK},
  };
  for (int frame : {0, 30})
  {
    control->StopAllAtFrame(frame);
    // Programs link on their first draw; the light reaches them after it.
    view.Draw();
    view.Draw();
    GLTESTWINDOW::WritePNG(TestOutPath(("modelfbx_skinned_frame" + std::to_string(frame) + ".png").c_str()));
    for (const auto& point : points)
    {
      if (point.frame != frame)
        continue;
      EXPECT_EQ(ShadeAt(point.x, point.y), point.shade)
          << "frame " << frame << " at " << point.x << ", " << point.y;
    }
  }
}
