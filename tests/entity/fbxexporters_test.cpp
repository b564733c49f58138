// The entity reader over small files written as Maya, 3ds Max and
// MotionBuilder write them (the classic readers' fixtures and rows,
// tests/import/fbxexporterrows.h); what it does not apply it says in a line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimagecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxaimcases.h"
#include "tests/import/fbxexporterrows.h"
#include "tests/import/fbxposes.h"
#include "tests/support/logcapture.h"

namespace
{
const double TICKS_PER_SECOND = 46186158000.0;

std::string Fixture(const char* name)
{
  std::ifstream file(std::string(MOPRA_TEST_DATA) + "/../../import/data/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The entity reader's object of a fixture, and its pose at a time.
struct ENTITYFILE
{
  MOPRA::OBJECT* object = nullptr;

  explicit ENTITYFILE(const std::string& text)
  {
    MOPRA::MODEL reader;
    reader.SetFileName("reduced.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    object = reader.ParseDocument(text, "reduced");
  }
  ~ENTITYFILE() { MODELFILES::DeleteLoadedAndCaches(); }
  ENTITYFILE(const ENTITYFILE&) = delete;
  ENTITYFILE& operator=(const ENTITYFILE&) = delete;

  // The animation of id 0 at that time, then every node's matrices.
  void At(double seconds)
  {
    MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
    int64_t time = (int64_t)(seconds * TICKS_PER_SECOND);
    if (set && set->GetAnimation(0))
      set->GetAnimation(0)->Evaluate(&time, object);
    object->Update();
    KVECTOR<MOPRA::NODE*>* nodes = object->GetNodes();
    for (uint32_t i = 0; i < nodes->size; i++)
      nodes->data[i]->UpdateLocalMatrix();
    for (uint32_t i = 0; i < nodes->size; i++)
      nodes->data[i]->UpdateWorldMatrix();
  }

  // The file's frame: its root record, under the object's root node.
  GRPMATRIX Scene()
  {
    GRPMATRIX inverse(1);
    if (MOPRA::NODE* root = object->FindNode("root"))
      inverse = root->GetWorldMatrix();
    inverse.Inverse();
    return inverse;
  }

  GRPMATRIX World(const char* name)
  {
    MOPRA::NODE* node = object->FindNode(name);
    return node ? Scene() * node->GetWorldMatrix() : GRPMATRIX(1);
  }

  // Where every part draws the corner at that rest place, in part order
  // (skinned ones through their bones).
  std::vector<GRPVECTOR> Drawn(const GRPVECTOR& rest)
  {
    std::vector<GRPVECTOR> found;
    KVECTOR<MOPRA::ENTITY*>* parts = object->GetParts();
    for (uint32_t p = 0; p < parts->size; p++)
    {
      MOPRA::ENTITY* part = parts->data[p];
      MOPRA::MESH* mesh = part->GetMesh();
      if (MOPRA::SKIN* skin = part->GetSkin())
        skin->UpdatePalette();
      for (int32_t i = 0; mesh && i < mesh->GetVertexCount(); i++)
      {
        const float* record = mesh->GetVertices() + (size_t)i * MOPRA::MESH::VERTEX_FLOATS;
        if (record[0] != rest.x || record[1] != rest.y || record[2] != rest.z)
          continue;
        found.push_back(Scene().TransformPoint(FBXPOSES::EntityVertex(part, i)));
        break;
      }
    }
    return found;
  }
};

// The camera files at a time, and where their camera model is then in the
// file's frame.
struct POSED
{
  const char* file;
  double seconds;
  const char* node;
  GRPVECTOR place;
};
const POSED CAMERA_POSES[] = {
    {"fbx-camera-under-null.fbx", 0.0, "Model::Cam", {1, 0, 5}},
    {"fbx-camera-animated.fbx", 0.5, "Model::N", {5, 0, 0}},
    {"fbx-camera-animated.fbx", 1.5, "Model::N", {7.5, 0, 0}},
    {"fbx-model-without-parent.fbx", 0.0, "Model::Cam", {0, 0, 20}},
};

// The entity's own rows: camera and light models are nodes of the
// hierarchy, under their parents and inside the file's root, their curves
// playing.
std::vector<FBXEXPORTERROWS::ROW> EntityRows()
{
  std::vector<FBXEXPORTERROWS::ROW> rows = FBXEXPORTERROWS::SharedRows();
  for (const FBXEXPORTERROWS::ROW& row : FBXEXPORTERROWS::SkinRows())
    rows.push_back(row);
  for (const POSED& posed : CAMERA_POSES)
    rows.push_back({posed.file, posed.seconds, posed.node, GRPVECTOR(0, 0, 0), {posed.place}});
  return rows;
}

// A text with every "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The camera file with a Null at y 2 under the camera.
std::string CameraWithChild()
{
  std::string text = Fixture("fbx-camera-under-null.fbx");
  text = Replaced(text, "Objects:  {\n",
                  "Objects:  {\n\tModel: 400, \"Model::Child\", \"Null\" {\n\t\tProperties70:  {\n"
                  "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,2,0\n\t\t}\n\t}\n");
  return Replaced(text, "\tC: \"OO\",200,300\n", "\tC: \"OO\",200,300\n\tC: \"OO\",400,300\n");
}

} // namespace

TEST(FbxExporters, EntityNodesAndCornersWhereTheFileSaysAtEachTime)
{
  for (const FBXEXPORTERROWS::ROW& row : EntityRows())
  {
    std::string what = std::string(row.file) + " at " + std::to_string(row.seconds);
    ENTITYFILE loaded(Fixture(row.file));
    ASSERT_NE(loaded.object, nullptr) << what;
    loaded.At(row.seconds);
    FBXEXPORTERROWS::ExpectRow(loaded, row, what);
  }
}

TEST(FbxExporters, EntityKeyedScaleIsAFunctionOfTheTimeAlone)
{
  ENTITYFILE loaded(Fixture("fbx-eval-history.fbx"));
  ASSERT_NE(loaded.object, nullptr);
  FBXEXPORTERROWS::ExpectScaleOfTheTimeAlone(loaded, "entity");
}

// The classic readers' camera rows through the entity camera's own view
// matrix (FBXEXPORTERROWS::CameraRows).
TEST(FbxExporters, EntityCameraRowsLookWhereTheFileSays)
{
  for (const FBXEXPORTERROWS::CAMERAROW& row : FBXEXPORTERROWS::CameraRows())
  {
    const std::string what = std::string(row.file) + " at " + std::to_string(row.seconds);
    ENTITYFILE loaded(Fixture(row.file));
    ASSERT_NE(loaded.object, nullptr) << what;
    loaded.At(row.seconds);
    KVECTOR<MOPRA::CAMERA*>* cameras = loaded.object->GetCameras();
    MOPRA::CAMERA* camera = !row.camera && cameras->size == 1 ? cameras->data[0] : nullptr;
    for (uint32_t c = 0; row.camera && c < cameras->size; c++)
      if (cameras->data[c]->GetName() == row.camera)
        camera = cameras->data[c];
    ASSERT_NE(camera, nullptr) << what;
    GRPMATRIX placed = loaded.Scene();
    placed.Inverse();
    FBXEXPORTERROWS::ExpectView(camera->GetViewMatrix() * placed, row, what);
  }
}

// A camera aimed at a model of any kind by "LookAtProperty" looks at it
// after the object's frame, never at its up node (tests/import/fbxaimcases.h).
TEST(FbxExporters, EntityCameraLooksAtItsAimOfAnyKind)
{
  for (const FBXAIMCASES::AIMCASE& c :
       FBXAIMCASES::Cases(Fixture("fbx-camera-aim-and-up-nodes.fbx"), Fixture("fbx-camera-aim-is-mesh.fbx"),
                          Fixture("fbx-camera-aim-is-limb.fbx")))
  {
    ENTITYFILE loaded(c.text);
    ASSERT_NE(loaded.object, nullptr) << c.what;
    ASSERT_EQ(loaded.object->GetCameras()->size, 1u) << c.what;
    MOPRA::CAMERA* camera = loaded.object->GetCameras()->data[0];
    EXPECT_EQ(camera->GetAim(), c.aim ? loaded.object->FindNode(c.aim) : nullptr) << c.what;
    for (int frame = 1; frame <= 2; frame++)
    {
      loaded.object->Update();
      GRPMATRIX placed = loaded.Scene();
      placed.Inverse();
      FBXAIMCASES::ExpectLooksAlong(camera->GetViewMatrix() * placed, c.ahead,
                                    c.what + " frame " + std::to_string(frame));
    }
  }
}

// What the reader reads and does not apply is one line; a rotation order
// out of range is XYZ with its line (Lcl Rotation (90, 0, 90) turns x to
// y and z to x).
TEST(FbxExporters, EntityWhatIsNotAppliedIsSaidOnce)
{
  const struct
  {
    const char* file;
    const char* line;
  } cases[] = {
      {"fbx-blendshape-static-entity.fbx", "\"reduced.fbx\": blend shapes not applied"},
      {"fbx-blendshape-animated-weight.fbx", "\"reduced.fbx\": blend shapes not applied"},
      {"fbx-blendshape-shape-in-geometry.fbx", "\"reduced.fbx\": blend shapes not applied"},
      {"fbx-skin-dual-quaternion.fbx", "\"reduced.fbx\": SkinningType DualQuaternion not applied (skinned linearly)"},
      {"fbx-rotation-order-huge.fbx", "\"reduced.fbx\": unknown rotation order taken as XYZ"},
      {"fbx-text-indented-with-spaces.fbx", nullptr},
  };
  for (const auto& c : cases)
  {
    LOGCAPTURE log;
    ENTITYFILE loaded(Fixture(c.file));
    ASSERT_NE(loaded.object, nullptr) << c.file;
    ASSERT_EQ(log.GetLines().size(), c.line ? 1u : 0u) << c.file;
    if (c.line)
    {
      EXPECT_EQ(log.GetLines()[0].message, c.line) << c.file;
    }
  }
  ENTITYFILE turned(Fixture("fbx-rotation-order-huge.fbx"));
  turned.At(0.0);
  GRPMATRIX world = turned.World("Model::N");
  FBXEXPORTERROWS::ExpectNear(GRPVECTOR(world.m[0], world.m[1], world.m[2]), GRPVECTOR(0, 1, 0), "x");
  FBXEXPORTERROWS::ExpectNear(GRPVECTOR(world.m[8], world.m[9], world.m[10]), GRPVECTOR(1, 0, 0), "z");
}

// A camera of the file, posed at a time, through its own view matrix in
// the file's frame: its eye goes to the origin, a point ahead along its
// node's +X to view -Z, a point along the node's +Y up; the eye it sends
// for shading is the same. A child of the camera's model follows it.
TEST(FbxExporters, EntityCameraLooksDownItsNodesX)
{
  for (const POSED& row : CAMERA_POSES)
  {
    const std::string what = std::string(row.file) + " at " + std::to_string(row.seconds) + " view of ";
    ENTITYFILE loaded(Fixture(row.file));
    ASSERT_NE(loaded.object, nullptr) << what;
    loaded.At(row.seconds);
    ASSERT_EQ(loaded.object->GetCameras()->size, 1u) << what;
    MOPRA::CAMERA* camera = loaded.object->GetCameras()->data[0];
    GRPMATRIX placed = loaded.Scene();
    placed.Inverse();
    GRPMATRIX view = camera->GetViewMatrix() * placed;
    const GRPVECTOR& e = row.place;
    FBXEXPORTERROWS::ExpectNear(view.Transform(e.x, e.y, e.z, 1), GRPVECTOR(0, 0, 0), what + "the eye");
    FBXEXPORTERROWS::ExpectNear(view.Transform(e.x + 2, e.y, e.z, 1), GRPVECTOR(0, 0, -2), what + "a point ahead");
    FBXEXPORTERROWS::ExpectNear(view.Transform(e.x, e.y + 1, e.z, 1), GRPVECTOR(0, 1, 0), what + "a point above");
    const GRPVECTOR sent = camera->GetPosition();
    FBXEXPORTERROWS::ExpectNear(loaded.Scene().Transform(sent.x, sent.y, sent.z, 1), e, what + "the shading eye");
  }
  ENTITYFILE carried(CameraWithChild());
  ASSERT_NE(carried.object, nullptr);
  carried.At(0.0);
  GRPMATRIX child = carried.World("Model::Child");
  FBXEXPORTERROWS::ExpectNear(GRPVECTOR(child.m[12], child.m[13], child.m[14]), GRPVECTOR(1, 2, 5), "the child");
}

// The camera files with a light model in the camera's place: the light is
// placed by its node.
TEST(FbxExporters, EntityLightFollowsItsNode)
{
  for (const POSED& row : CAMERA_POSES)
  {
    const std::string what = std::string(row.file) + " as a light at " + std::to_string(row.seconds);
    ENTITYFILE loaded(Replaced(Fixture(row.file), "\"Camera\"", "\"Light\""));
    ASSERT_NE(loaded.object, nullptr) << what;
    loaded.At(row.seconds);
    ASSERT_EQ(loaded.object->GetLights()->size, 1u) << what;
    const GRPVECTOR at = loaded.object->GetLights()->data[0]->GetNode()->GetWorldPosition();
    FBXEXPORTERROWS::ExpectNear(loaded.Scene().Transform(at.x, at.y, at.z, 1), row.place, what);
  }
}

// The skinned quad with its Bone0 a LimbNode, a Limb and a Null: each is
// the cluster's bone.
TEST(FbxExporters, EntitySkinnedOnABoneOfAnyModelClass)
{
  std::vector<std::string> texts = FBXEXPORTERROWS::SkinTextsOfOtherBoneClasses(Fixture("fbx-skin-rrss-chain.fbx"));
  ASSERT_EQ(texts.size(), 3u);
  for (size_t k = 0; k < texts.size(); k++)
    for (const FBXEXPORTERROWS::ROW& row : FBXEXPORTERROWS::SkinRows())
    {
      std::string what = "class " + std::to_string(k) + " at " + std::to_string(row.seconds);
      ENTITYFILE loaded(texts[k]);
      ASSERT_NE(loaded.object, nullptr) << what;
      loaded.At(row.seconds);
      FBXEXPORTERROWS::ExpectRow(loaded, row, what);
    }
}
