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
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimagecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxexporterrows.h"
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
  ~ENTITYFILE()
  {
    MODELFILES::DeleteLoaded();
    MOPRA::TEXTURECACHE::DelInstance();
    MOPRA::IMAGECACHE::DelInstance();
  }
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

  // Where every part draws the corner at that rest place, in part order.
  std::vector<GRPVECTOR> Drawn(const GRPVECTOR& rest)
  {
    std::vector<GRPVECTOR> found;
    KVECTOR<MOPRA::ENTITY*>* parts = object->GetParts();
    for (uint32_t p = 0; p < parts->size; p++)
    {
      MOPRA::ENTITY* part = parts->data[p];
      MOPRA::MESH* mesh = part->GetMesh();
      for (int32_t i = 0; mesh && i < mesh->GetVertexCount(); i++)
      {
        const float* record = mesh->GetVertices() + (size_t)i * MOPRA::MESH::VERTEX_FLOATS;
        if (record[0] != rest.x || record[1] != rest.y || record[2] != rest.z)
          continue;
        GRPMATRIX model(1);
        if (MOPRA::NODE* node = part->GetNode())
          model.Multiply(node->GetWorldMatrix(), node->GetGeometricMatrix());
        found.push_back((Scene() * model).Transform(record[0], record[1], record[2], 1));
        break;
      }
    }
    return found;
  }
};

} // namespace

TEST(FbxExporters, EntityNodesAndCornersWhereTheFileSaysAtEachTime)
{
  for (const FBXEXPORTERROWS::ROW& row : FBXEXPORTERROWS::SharedRows())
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
