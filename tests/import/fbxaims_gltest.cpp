// Cameras and spots aimed at a model of any kind (tests/import/fbxaimcases.h)
// loaded by both classic readers into a scene whose frame is drawn through
// the file's camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "tests/import/fbxaimcases.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/gltestwindow.h"

using FBXCURVERULE::Replaced;

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

using FBXAIMCASES::AIMCASE;

std::vector<AIMCASE> Cases()
{
  return FBXAIMCASES::Cases(ImportFixture("fbx-camera-aim-and-up-nodes.fbx"), ImportFixture("fbx-camera-aim-is-mesh.fbx"),
                            ImportFixture("fbx-camera-aim-is-limb.fbx"));
}

// The same file with its camera made a light.
std::string AsLight(const std::string& text)
{
  std::string light = Replaced(text, "\"Model::CT\", \"Camera\"", "\"Model::CT\", \"Light\"");
  light = Replaced(light, "\"NodeAttribute::CT\", \"Camera\"", "\"NodeAttribute::CT\", \"Light\"");
  return Replaced(light, "TypeFlags: \"Camera\"", "TypeFlags: \"Light\"");
}

GRPNODE* Named(GRPOBJECT* object, const char* name)
{
  GRPSTRING text(name);
  return object->GetNode(text.Get());
}
} // namespace

class FbxAims : public GLTEST
{
};

TEST_F(FbxAims, CameraLooksAtItsAimOfAnyKindNeverAtItsUpNode)
{
  for (const AIMCASE& c : Cases())
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + c.what;
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      GRPOBJECT* object = LoadClassicNew(reader, c.text, u"aims.fbx");
      ASSERT_NE(object, nullptr) << what;
      GRPCAMERA* camera = object->GetCamera(u"Model::CT");
      ASSERT_NE(camera, nullptr) << what;
      EXPECT_EQ(camera->GetTarget(), c.aim ? Named(object, c.aim) : nullptr) << what;
      view.scene->AddObject(object);
      view.scene->SelectCamera(camera);
      for (int frame = 1; frame <= 2; frame++)
      {
        view.Draw();
        GRPMATRIX placed = ClassicSceneInverse(object);
        placed.Inverse();
        FBXAIMCASES::ExpectLooksAlong(*camera->GetViewMatrix() * placed, c.ahead,
                                      what + " frame " + std::to_string(frame));
      }
    }
}

TEST_F(FbxAims, LightAimedAtAModelOfAnyKindIsASpotOnIt)
{
  for (const AIMCASE& c : Cases())
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + c.what;
      GRPOBJECT object;
      ASSERT_EQ(LoadClassic(reader, AsLight(c.text), u"aims.fbx", &object), &object) << what;
      GRPMATERIALLIBRARY::DelInstance();
      GRPLIGHT* light = object.GetLight(u"Model::CT");
      ASSERT_NE(light, nullptr) << what;
      EXPECT_EQ(light->GetTarget(), c.aim ? Named(&object, c.aim) : nullptr) << what;
      if (c.aim)
      {
        EXPECT_EQ(light->GetType(), 2) << what;
      }
    }
}
