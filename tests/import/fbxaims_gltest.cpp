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

// The text through the reader into the view's scene, seen through its
// camera CT; nulls when either is missing.
struct SEEN
{
  GRPOBJECT* object = nullptr;
  GRPCAMERA* camera = nullptr;
};

SEEN LoadSeen(IMPORTSCENE& view, const char* reader, const std::string& text)
{
  SEEN seen;
  seen.object = LoadClassicNew(reader, text, u"aims.fbx");
  if (!seen.object)
    return seen;
  view.scene->AddObject(seen.object);
  seen.camera = seen.object->GetCamera(u"Model::CT");
  if (seen.camera)
    view.scene->SelectCamera(seen.camera);
  return seen;
}

// A frame drawn; the camera's view of the file's frame.
GRPMATRIX DrawnView(IMPORTSCENE& view, const SEEN& seen)
{
  view.Draw();
  GRPMATRIX placed = ClassicSceneInverse(seen.object);
  placed.Inverse();
  return *seen.camera->GetViewMatrix() * placed;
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
      const SEEN seen = LoadSeen(view, reader, c.text);
      ASSERT_NE(seen.camera, nullptr) << what;
      EXPECT_EQ(seen.camera->GetTarget(), c.aim ? Named(seen.object, c.aim) : nullptr) << what;
      for (int frame = 1; frame <= 2; frame++)
        FBXAIMCASES::ExpectLooksAlong(DrawnView(view, seen), c.ahead, what + " frame " + std::to_string(frame));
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

// An aimed camera under a turned Null P keeps its node's own world +Y, P's
// turn included, as its up: P turned 90 degrees about z, then 30 about y
// and 90 about z; the target at the origin.
TEST_F(FbxAims, AimedCameraUnderTurnedParentsKeepsItsWorldUp)
{
  struct PARENTCASE
  {
    const char* rotation;
    GRPVECTOR eye;
    GRPVECTOR up;
  };
  const PARENTCASE cases[] = {
      {"0.0,0.0,90.0", GRPVECTOR(0, 0, 10), GRPVECTOR(-1, 0, 0)},
      {"0.0,30.0,90.0", GRPVECTOR(0, 5, 10 * std::cos(3.14159265f / 6)), GRPVECTOR(-1, 0, 0)},
  };
  const std::string text = ImportFixture("fbx-camera-aim-parent-turned.fbx");
  for (const PARENTCASE& c : cases)
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " parent turned " + c.rotation;
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      const SEEN seen =
          LoadSeen(view, reader, Replaced(text, "\"A\",0.0,0.0,90.0", std::string("\"A\",") + c.rotation));
      ASSERT_NE(seen.camera, nullptr) << what;
      for (int frame = 1; frame <= 2; frame++)
      {
        const GRPMATRIX drawn = DrawnView(view, seen);
        const std::string when = what + " frame " + std::to_string(frame);
        // The eye at the origin, the target ten down -Z, the up straight up.
        FBXAIMCASES::ExpectSeenAt(drawn, c.eye, GRPVECTOR(0, 0, 0), when);
        FBXAIMCASES::ExpectSeenAt(drawn, GRPVECTOR(0, 0, 0), GRPVECTOR(0, 0, -10), when);
        FBXAIMCASES::ExpectSeenAt(drawn, c.eye + c.up, GRPVECTOR(0, 1, 0), when);
      }
    }
}
