// Cameras and spots aimed at a model of any kind by "LookAtProperty", with
// and without an up node linked by "UpVectorProperty": files loaded by both
// classic readers into a scene whose frame is drawn through the file's
// camera. The camera at (0, 0, 10) aimed at (5, 7, 0) looks along
// (5, 7, -10) / sqrt(174); one without an aim looks down its node's +X.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/gltestwindow.h"

using FBXCURVERULE::Replaced;

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

struct AIMCASE
{
  std::string what;
  std::string text;
  const char* aim;   // the aim's model name, null when none
  GRPVECTOR ahead;   // the unit direction the camera looks along
};

std::vector<AIMCASE> Cases()
{
  const float r = std::sqrt(174.0f);
  const GRPVECTOR aimed(5 / r, 7 / r, -10 / r);
  const std::string both = ImportFixture("fbx-camera-aim-and-up-nodes.fbx");
  const std::string aimLink = "\tC: \"OP\",1010,1000, \"LookAtProperty\"\n";
  const std::string upLink = "\tC: \"OP\",1020,1000, \"UpVectorProperty\"\n";
  return {
      {"aim and up node", both, "Model::TGT", aimed},
      {"up node before the aim", Replaced(Replaced(both, aimLink, ""), upLink, upLink + aimLink), "Model::TGT",
       aimed},
      {"up node alone", Replaced(both, aimLink, ""), nullptr, GRPVECTOR(1, 0, 0)},
      {"mesh aim", ImportFixture("fbx-camera-aim-is-mesh.fbx"), "Model::TGTM", aimed},
      {"limb aim", ImportFixture("fbx-camera-aim-is-limb.fbx"), "Model::TGTL", aimed},
  };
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
        // Scene points through the camera's view: its eye at the origin, a
        // point two along its aim two down -Z.
        GRPMATRIX placed = ClassicSceneInverse(object);
        placed.Inverse();
        const GRPMATRIX seen = *camera->GetViewMatrix() * placed;
        const GRPVECTOR eye = seen.Transform(0, 0, 10, 1);
        const GRPVECTOR ahead = seen.Transform(2 * c.ahead.x, 2 * c.ahead.y, 10 + 2 * c.ahead.z, 1);
        const std::string where = what + " frame " + std::to_string(frame);
        EXPECT_NEAR(eye.x, 0, 1e-3) << where;
        EXPECT_NEAR(eye.y, 0, 1e-3) << where;
        EXPECT_NEAR(eye.z, 0, 1e-3) << where;
        EXPECT_NEAR(ahead.x, 0, 1e-3) << where;
        EXPECT_NEAR(ahead.y, 0, 1e-3) << where;
        EXPECT_NEAR(ahead.z, -2, 1e-3) << where;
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
