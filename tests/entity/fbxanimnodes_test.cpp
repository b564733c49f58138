// Node transforms and skinning of the entity FBX reader against the FBX
// rule: rotation orders, pre- and post-rotation, inherit types, more than
// four weights, a skin without a bind pose and the geometric transform of
// a skinned mesh (tests/import/fbxanimrule.h). Values are compared in the
// FBX scene: under the reader's "root" node.
#include <gtest/gtest.h>

#include <string>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/fbxposes.h"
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
