// Node transforms and skinning of the entity FBX reader against the FBX
// rule: rotation orders, pre- and post-rotation, inherit types, more than
// four weights, a skin without a bind pose and the geometric transform of
// a skinned mesh (tests/import/fbxanimrule.h). Values are compared in the
// FBX scene: under the reader's "root" node.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/fbxposes.h"
#include "tests/import/fbxscenetext.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
// The reduced files are kept once, with the import tests' data.
std::string Reduced(const char* name)
{
  return MODELFILES::ReadFixture("../../../import/data/" + std::string(name));
}

class FbxAnimNodes : public ::testing::Test
{
protected:
  void TearDown() override { MODELFILES::DeleteLoaded(); }

  MOPRA::OBJECT* Load(const std::string& text)
  {
    MODELFILES::WriteResource("reduced.fbx", text);
    MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel("reduced.fbx", 0);
    if (object)
      object->Update();
    return object;
  }

  // The inverse of the world matrix of "root", which turns the FBX scene.
  static GRPMATRIX SceneInverse(MOPRA::OBJECT* object)
  {
    GRPMATRIX inverse(1);
    if (MOPRA::NODE* root = object->FindNode("root"))
      inverse = root->GetWorldMatrix();
    inverse.Inverse();
    return inverse;
  }

  TESTFOLDER folder;
};
} // namespace

TEST_F(FbxAnimNodes, NodesTakeTheFbxRule)
{
  for (const FBXANIMRULE::NODEROW& row : FBXANIMRULE::NodeRows(Reduced))
  {
    MOPRA::OBJECT* object = Load(row.text);
    ASSERT_TRUE(object) << row.what;
    MOPRA::NODE* node = object->FindNode(row.node);
    ASSERT_TRUE(node) << row.what;
    ExpectMatrix(SceneInverse(object) * node->GetWorldMatrix(), row.world, row.what);
    MODELFILES::DeleteLoaded();
  }
}

TEST_F(FbxAnimNodes, SkinnedVerticesTakeTheFbxRule)
{
  for (const FBXANIMRULE::VERTEXROW& row :
       FBXANIMRULE::VertexRows(Reduced("fbx-anim-skin-without-bind-pose.fbx"),
                               Reduced("fbx-anim-five-weights.fbx"),
                               Reduced("fbx-anim-skin-geometric-translation.fbx")))
  {
    MOPRA::OBJECT* object = Load(row.text);
    ASSERT_TRUE(object) << row.what;
    ASSERT_EQ(object->GetParts()->GetSize(), 1u) << row.what;
    MOPRA::ENTITY* part = object->GetParts()->Get(0);
    ASSERT_TRUE(part->GetSkin()) << row.what;
    part->GetSkin()->UpdatePalette();
    const float* v = part->GetMesh()->GetVertices();
    int32_t found = 0;
    for (int32_t i = 0; i < part->GetMesh()->GetVertexCount(); i++)
    {
      const float* record = v + (size_t)i * MOPRA::MESH::VERTEX_FLOATS;
      if (record[0] != row.rest.x || record[1] != row.rest.y || record[2] != row.rest.z)
        continue;
      found++;
      GRPVECTOR p = SceneInverse(object).TransformPoint(FBXPOSES::EntityVertex(part, i));
      EXPECT_NEAR(p.x, row.drawn.x, 1e-4) << row.what;
      EXPECT_NEAR(p.y, row.drawn.y, 1e-4) << row.what;
      EXPECT_NEAR(p.z, row.drawn.z, 1e-4) << row.what;
    }
    EXPECT_GT(found, 0) << row.what;
    MODELFILES::DeleteLoaded();
  }
}

TEST_F(FbxAnimNodes, SphericOrderIsReadAsXyzWithOneLine)
{
  std::string text = FBXANIMRULE::Replace(Reduced("fbx-anim-rotation-order.fbx"),
                                          "\"RotationOrder\", \"enum\", \"\", \"\",5",
                                          "\"RotationOrder\", \"enum\", \"\", \"\",6");
  LOGCAPTURE log;
  ASSERT_TRUE(Load(text));
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_NE(log.GetLines()[0].message.find("\"reduced.fbx\": spheric rotation order taken as XYZ"), std::string::npos)
      << log.GetLines()[0].message;
}

// A clone keeps the transform of its model's nodes.
TEST_F(FbxAnimNodes, ClonesKeepOrderPrePostAndInheritType)
{
  std::string text = FBXANIMRULE::NodeRows(Reduced)[8].text;
  MODELFILES::WriteResource("turned.fbx", text);
  MOPRA::OBJECT* clone = MOPRA::MODEL::Instantiate("turned.fbx");
  ASSERT_TRUE(clone);
  clone->Update();
  MOPRA::OBJECT* model = MOPRA::MODEL::FindCached("turned.fbx");
  ASSERT_TRUE(model);
  model->Update();
  const GRPMATRIX& a = clone->FindNode("Model::N")->GetWorldMatrix();
  const GRPMATRIX& b = model->FindNode("Model::N")->GetWorldMatrix();
  for (int k = 0; k < 16; k++)
    EXPECT_FLOAT_EQ(a.m[k], b.m[k]) << k;
  delete clone;
}

// After a frame each node of a deep chain holds the product of the local
// matrices from the top of its chain down, whether the object lists the
// chain's nodes from its top (ids growing downwards) or from its bottom.
TEST_F(FbxAnimNodes, DeepChainWorldMatricesAreTheChainsProduct)
{
  const int deep = 3000;
  for (bool fromTop : {true, false})
  {
    SCOPED_TRACE(fromTop ? "listed from the top" : "listed from the bottom");
    auto id = [fromTop, deep](int depth) { return fromTop ? depth + 1 : deep - depth; };
    std::string objects, links;
    for (int depth = 0; depth < deep; depth++)
    {
      std::string turn = depth == 0 ? "0,90,0" : "0,0,1";
      objects += Object("Model", id(depth), "Model::N" + std::to_string(depth), "Null",
                        P("Lcl Translation", "Lcl Translation", "0,0.01,0") + P("Lcl Rotation", "Lcl Rotation", turn));
      links += OO(id(depth), depth ? id(depth - 1) : 0);
    }
    MOPRA::OBJECT* object = Load(File(objects, links));
    ASSERT_TRUE(object);
    // Each node's product from its parent's, the parents first.
    std::map<MOPRA::NODE*, GRPMATRIX> products;
    std::vector<MOPRA::NODE*> above;
    for (uint32_t i = 0; i < object->GetNodes()->size; i++)
    {
      for (MOPRA::NODE* node = object->GetNodes()->data[i]; node && !products.count(node); node = node->GetParent())
        above.push_back(node);
      for (; !above.empty(); above.pop_back())
      {
        MOPRA::NODE* node = above.back();
        MOPRA::NODE* parent = node->GetParent();
        GRPMATRIX product = node->GetLocalMatrix();
        if (parent)
          product.GetMultiplicationMatrix(products[parent], node->GetLocalMatrix());
        products[node] = product;
      }
    }
    for (int depth : {0, 1, deep / 2, deep - 1})
    {
      MOPRA::NODE* node = object->FindNode("Model::N" + std::to_string(depth));
      ASSERT_TRUE(node) << depth;
      const GRPMATRIX& world = node->GetWorldMatrix();
      for (int k = 0; k < 16; k++)
        EXPECT_NEAR(world.m[k], products[node].m[k], 1e-3f * (1.0f + std::fabs(products[node].m[k])))
            << depth << " " << k;
    }
    MODELFILES::DeleteLoaded();
  }
}

namespace
{
// A chain of mesh models "Model::N0".. each with a triangle of its own, the
// top turned a quarter about y, each below it stepped along x and turned a
// little about z, their ids growing downwards or upwards; the product the
// chain's deepest model should hold in the FBX scene, each step's
// translation along x as the model's own.
struct MESHCHAIN
{
  std::string file;
  std::vector<float> steps;

  MESHCHAIN(int deep, bool fromTop) : steps(deep, 0.01f)
  {
    auto id = [fromTop, deep](int depth) -> uint64_t { return fromTop ? depth + 1 : deep - depth; };
    std::string objects, links;
    for (int depth = 0; depth < deep; depth++)
    {
      const uint64_t geometry = deep + id(depth);
      std::string turn = depth == 0 ? "0,90,0" : "0,0,0.09";
      objects += Object("Model", id(depth), "Model::N" + std::to_string(depth), "Mesh",
                        P("Lcl Translation", "Lcl Translation", "0.01,0,0") + P("Lcl Rotation", "Lcl Rotation", turn));
      objects += Triangle(geometry);
      links += OO(id(depth), depth ? id(depth - 1) : 0) + OO(geometry, id(depth));
    }
    file = File(objects, links);
  }

  glm::mat4 Deepest() const
  {
    glm::mat4 world(1.0f);
    for (size_t depth = 0; depth < steps.size(); depth++)
      world = world * glm::translate(glm::mat4(1.0f), glm::vec3(steps[depth], 0, 0)) *
              Euler(depth == 0 ? glm::vec3(0, 90, 0) : glm::vec3(0, 0, 0.09f));
    return world;
  }
};

// The part drawn with the node.
MOPRA::ENTITY* PartOf(MOPRA::OBJECT* object, MOPRA::NODE* node)
{
  for (uint32_t i = 0; node && i < object->GetParts()->size; i++)
    if (object->GetParts()->data[i]->GetNode() == node)
      return object->GetParts()->data[i];
  return nullptr;
}
} // namespace

// The deepest mesh of a long chain is drawn where the chain's product puts
// it, after its first frame and after a frame with a model halfway down
// moved, whether the object lists the chain from its top or its bottom.
TEST_F(FbxAnimNodes, DeepestMeshOfALongChainIsPlacedByTheWholeChain)
{
  const int deep = 2000;
  for (bool fromTop : {true, false})
  {
    SCOPED_TRACE(fromTop ? "listed from the top" : "listed from the bottom");
    MESHCHAIN chain(deep, fromTop);
    MOPRA::OBJECT* object = Load(chain.file);
    ASSERT_TRUE(object);
    MOPRA::ENTITY* deepest = PartOf(object, object->FindNode("Model::N" + std::to_string(deep - 1)));
    ASSERT_TRUE(deepest);
    ExpectMatrix(SceneInverse(object) * deepest->GetNode()->GetWorldMatrix(), chain.Deepest(), "first frame");
    object->FindNode("Model::N" + std::to_string(deep / 2))->SetPosition(0.5f, 0, 0);
    chain.steps[deep / 2] = 0.5f;
    object->Update();
    ExpectMatrix(SceneInverse(object) * deepest->GetNode()->GetWorldMatrix(), chain.Deepest(), "middle moved");
    MODELFILES::DeleteLoaded();
  }
}

namespace
{
// A part with an update of its own: the world matrix of the watched node
// when the update runs.
class PROBE : public MOPRA::ENTITY
{
public:
  explicit PROBE(MOPRA::NODE* watched) : watched(watched) {}
  bool Update() override
  {
    seen = watched->GetWorldMatrix();
    return ENTITY::Update();
  }

  MOPRA::NODE* watched;
  GRPMATRIX seen;
};
} // namespace

// Each part of a chain counts one frame per object frame, whatever order
// the list gives the parts, and a part with an update of its own, listed
// right after the top's part and placed by the top, finds the deepest model
// already placed in that frame.
TEST_F(FbxAnimNodes, EachPartIsUpdatedOnceAFrameAfterTheNodesItMaySee)
{
  const int deep = 50;
  MESHCHAIN chain(deep, true);
  MOPRA::OBJECT* object = Load(chain.file);
  ASSERT_TRUE(object);
  KVECTOR<MOPRA::ENTITY*>* parts = object->GetParts();
  ASSERT_EQ(parts->size, (uint32_t)deep);
  MOPRA::NODE* top = object->FindNode("Model::N0");
  MOPRA::NODE* bottom = object->FindNode("Model::N" + std::to_string(deep - 1));
  ASSERT_TRUE(top && bottom && parts->data[0]->GetNode() == top);
  PROBE* probe = new PROBE(bottom);
  MOPRA::ENTITY::Register(probe);
  probe->SetNode(top);
  parts->Add(probe);
  for (uint32_t i = parts->size - 1; i > 1; i--)
    std::swap(parts->data[i], parts->data[i - 1]);
  std::swap(parts->data[deep / 2], parts->data[deep / 2 + 1]);
  std::vector<float> before;
  for (uint32_t i = 0; i < parts->size; i++)
    before.push_back(parts->data[i]->GetFrameTime());
  const int frames = 3;
  for (int frame = 0; frame < frames; frame++)
  {
    top->SetRotation(0, 80.0f - 10.0f * frame, 0);
    object->Update();
    for (int k = 0; k < 16; k++)
      EXPECT_EQ(probe->seen.m[k], bottom->GetWorldMatrix().m[k]) << frame << " " << k;
  }
  for (uint32_t i = 0; i < parts->size; i++)
    EXPECT_FLOAT_EQ(parts->data[i]->GetFrameTime(), before[i] + frames) << i;
}

// Parts added under the chain's deepest mesh, the child listed before its
// parent: the parent moved between frames is placed where it moved in the
// frame, and its child by the next.
TEST_F(FbxAnimNodes, PartMovedUnderALongChainIsPlacedInItsFrame)
{
  const int deep = 500;
  MESHCHAIN chain(deep, true);
  MOPRA::OBJECT* object = Load(chain.file);
  ASSERT_TRUE(object);
  MOPRA::NODE* bottom = object->FindNode("Model::N" + std::to_string(deep - 1));
  ASSERT_TRUE(bottom);
  MOPRA::ENTITY* parent = MOPRA::ENTITY::Create();
  MOPRA::ENTITY* child = MOPRA::ENTITY::Create();
  parent->CreateNode();
  child->CreateNode();
  parent->GetNode()->SetParent(bottom);
  child->GetNode()->SetParent(parent->GetNode());
  child->GetNode()->SetPosition(0, 1, 0);
  object->AddEntity(child);
  object->AddEntity(parent);
  object->Update();
  parent->GetNode()->SetPosition(2, 0, 0);
  object->Update();
  const glm::mat4 moved = chain.Deepest() * glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0));
  ExpectMatrix(SceneInverse(object) * parent->GetNode()->GetWorldMatrix(), moved, "the moved part");
  object->Update();
  ExpectMatrix(SceneInverse(object) * child->GetNode()->GetWorldMatrix(),
               moved * glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)), "its child");
}
