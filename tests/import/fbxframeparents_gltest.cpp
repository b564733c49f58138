// Lights past the fourth, and models hung under cameras that are not
// current, under lights past the fourth, under a camera under a camera, and limbs under a mesh and a
// light: files in inches loaded by both classic readers into a scene and
// placed by the scene's own frames. In each of three frames every node
// stands where an independent FBX reader puts it, in the file's frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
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

struct PLACE
{
  const char* node;
  GRPVECTOR at;
};

struct FILECASE
{
  std::string what;
  std::string text;
  std::vector<PLACE> places;
};

// A Null model block of that id and name at (x, y, z).
std::string NullModel(int id, const std::string& name, float x, float y, float z)
{
  return "\tModel: " + std::to_string(id) + ", \"Model::" + name +
         "\", \"Null\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," +
         std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "\n\t\t}\n\t}\n";
}

// The text with blocks added at the end of "Objects" and lines at the end
// of "Connections" (the file's last block).
std::string WithMore(std::string text, const std::string& objects, const std::string& links)
{
  text.insert(text.find("}\nConnections:"), objects);
  text.insert(text.rfind('}'), links);
  return text;
}

// The fifth-light file with a sixth light at y 10 turned 90 about Z,
// carrying a Null at x 1.
std::string SixthLight()
{
  const std::string light = "\tModel: 150, \"Model::L6\", \"Light\" {\n\t\tProperties70:  {\n"
                            "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0.0,10.0,0.0\n"
                            "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0.0,0.0,90.0\n\t\t}\n\t}\n"
                            "\tNodeAttribute: 151, \"NodeAttribute::L6\", \"Light\" {\n\t\tProperties70:  {\n"
                            "\t\t\tP: \"LightType\", \"enum\", \"\", \"\",0\n\t\t}\n\t\tTypeFlags: \"Light\"\n\t}\n";
  return WithMore(ImportFixture("fbx-models-under-fifth-light-inch.fbx"), light + NullModel(155, "N6", 1, 0, 0),
                  "\tC: \"OO\",151,150\n\tC: \"OO\",150,0\n\tC: \"OO\",155,150\n");
}

// The second-camera file with C2 under C1 and C1 under a Null T at z 3.
std::string CameraUnderCameraUnderNull()
{
  std::string text = ImportFixture("fbx-models-under-second-camera-light-limb-inch.fbx");
  text = Replaced(text, "\tC: \"OO\",100,0\n", "\tC: \"OO\",100,170\n");
  text = Replaced(text, "\tC: \"OO\",110,0\n", "\tC: \"OO\",110,100\n");
  return WithMore(text, NullModel(170, "T", 0, 0, 3), "\tC: \"OO\",170,0\n");
}

// The fifth-light file with its Nulls under the file's root: five lights
// that carry nothing.
std::string FiveLightsAlone()
{
  std::string text = ImportFixture("fbx-models-under-fifth-light-inch.fbx");
  for (int light = 100; light <= 140; light += 10)
    text = Replaced(text, "\tC: \"OO\"," + std::to_string(light + 5) + "," + std::to_string(light) + "\n",
                    "\tC: \"OO\"," + std::to_string(light + 5) + ",0\n");
  return text;
}

std::vector<FILECASE> Cases()
{
  return {
      // C2 at y 5 turned 90 about Z, not the current camera: N2 and the
      // limb B a unit along its X, NB 2 along B's Z; NL a unit along the
      // light L's X (L at z 8, turned the same).
      {"second camera",
       ImportFixture("fbx-models-under-second-camera-light-limb-inch.fbx"),
       {{"Model::N2", {0, 6, 0}}, {"Model::B", {0, 6, 0}}, {"Model::NB", {0, 6, 2}}, {"Model::NL", {0, 1, 8}}}},
      // Lights at y 0, 2 .. 8, each turned 90 about Z, a Null at x 1 under each.
      {"fifth light",
       ImportFixture("fbx-models-under-fifth-light-inch.fbx"),
       {{"Model::N1", {0, 1, 0}}, {"Model::N4", {0, 7, 0}}, {"Model::N5", {0, 9, 0}}}},
      {"sixth light", SixthLight(), {{"Model::N5", {0, 9, 0}}, {"Model::N6", {0, 11, 0}}}},
      // Every light is placed, the fifth and sixth too.
      {"five lights alone",
       FiveLightsAlone(),
       {{"Model::L1", {0, 0, 0}}, {"Model::L4", {0, 6, 0}}, {"Model::L5", {0, 8, 0}}, {"Model::N5", {1, 0, 0}}}},
      {"sixth light's own place", SixthLight(), {{"Model::L5", {0, 8, 0}}, {"Model::L6", {0, 10, 0}}}},
      // A Null at x 1 under a light at y 80 turned 90 about Z.
      {"light and camera", ImportFixture("fbx-models-under-light-and-camera-inch.fbx"), {{"Model::N", {0, 81, 0}}}},
      {"camera under a camera under a Null",
       CameraUnderCameraUnderNull(),
       {{"Model::N2", {0, 6, 3}}, {"Model::NB", {0, 6, 5}}}},
      // A mesh M at y 3 turned 90 about Z, its limb BM a unit along its X;
      // a light at z 8 with the limb BL a unit along its X.
      {"limbs under a mesh and a light",
       ImportFixture("fbx-limb-under-mesh-and-light-inch.fbx"),
       {{"Model::BM", {0, 4, 0}}, {"Model::BL", {1, 0, 8}}}},
  };
}

GRPNODE* Named(GRPOBJECT* object, const char* name)
{
  GRPSTRING text(name);
  GRPNODE* node = object->GetNode(text.Get());
  if (!node)
    node = object->GetCamera(text.Get());
  if (!node)
    node = object->GetLight(text.Get());
  return node;
}
} // namespace

class FbxFrameParents : public GLTEST
{
};

TEST_F(FbxFrameParents, ModelsUnderAnyModelPlacedByTheFrame)
{
  for (const FILECASE& file : Cases())
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + file.what;
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      GRPOBJECT* object = LoadClassicNew(reader, file.text, u"parents.fbx");
      ASSERT_NE(object, nullptr) << what;
      view.scene->AddObject(object);
      // From the first frame on.
      for (int frame = 1; frame <= 3; frame++)
      {
        view.Draw();
        GRPMATRIX scene = ClassicSceneInverse(object);
        for (const PLACE& place : file.places)
        {
          GRPNODE* node = Named(object, place.node);
          ASSERT_NE(node, nullptr) << what << " " << place.node;
          const GRPVECTOR at = scene.TransformPoint(node->GetWorldMatrix()->TransformPoint(GRPVECTOR(0, 0, 0)));
          const std::string where = what + " " + place.node + " frame " + std::to_string(frame);
          EXPECT_NEAR(at.x, place.at.x, 1e-3) << where;
          EXPECT_NEAR(at.y, place.at.y, 1e-3) << where;
          EXPECT_NEAR(at.z, place.at.z, 1e-3) << where;
        }
      }
    }
}
