// Node transforms and skinning of both classic FBX readers against the FBX
// rule: rotation orders, pre- and post-rotation whatever the application,
// inherit types, more than four weights, a skin without a bind pose and
// the geometric transform of a skinned mesh (tests/import/fbxanimrule.h).
#include <gtest/gtest.h>

#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxposes.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

// Fills the caller's object and returns what the reader returned, so a test detects a failed load
// by comparing the result with its own object's address. The material library instance is dropped
// after every load, so none carries over to the next reader or row.
GRPOBJECT* Load(const std::string& reader, const std::string& text, GRPOBJECT* object)
{
  GRPOBJECT* result = LoadClassic(reader, text, u"reduced.fbx", object);
  GRPMATERIALLIBRARY::DelInstance();
  return result;
}
} // namespace

TEST(FbxAnimNodes, NodesTakeTheFbxRule)
{
  for (const FBXANIMRULE::NODEROW& row :
       FBXANIMRULE::NodeRows([](const char* name) { return ImportFixture(name); }))
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      ASSERT_EQ(Load(reader, row.text, &object), &object) << reader << " " << row.what;
      UpdateClassicNodes(&object);
      GRPNODE* node = object.GetNode(row.node);
      ASSERT_TRUE(node) << reader << " " << row.what;
      // The row's matrix is in the file's frame, so the inverse of the reader's scene placement is
      // multiplied on the left before comparing.
      ExpectMatrix(ClassicSceneInverse(&object) * *node->GetWorldMatrix(), row.world, std::string(reader) + " " + row.what);
    }
}

// Poses the nodes, then the skin, and compares each matching vertex in the file's frame. In the
// five-weights row the weight 0.1 is dropped and the other four, summing to 0.9, are scaled up:
// 0.3 counts as 1/3.
TEST(FbxAnimNodes, SkinnedVerticesTakeTheFbxRule)
{
  for (const FBXANIMRULE::VERTEXROW& row : FBXANIMRULE::VertexRows(ImportFixture("fbx-anim-skin-without-bind-pose.fbx"),
                                                                   ImportFixture("fbx-anim-five-weights.fbx"),
                                                                   ImportFixture("fbx-anim-skin-geometric-translation.fbx")))
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      ASSERT_EQ(Load(reader, row.text, &object), &object) << reader << " " << row.what;
      UpdateClassicNodes(&object);
      ASSERT_EQ(object.GetElements()->size, 1u) << reader << " " << row.what;
      GRPELEMENT* element = object.GetElements()->data[0];
      GRPSKIN* skin = dynamic_cast<GRPSKIN*>(element->GetSkin());
      ASSERT_TRUE(skin) << reader << " " << row.what;
      skin->Update();
      const float* v = element->GetMesh()->GetVertexData();
      int32_t found = 0;
      for (int32_t i = 0; i < element->GetMesh()->GetVertexCount(); i++)
      {
        const float* record = v + (size_t)i * GRPMESH_VERTEX_FLOATS;
        // Exact comparison works because the rest point (1, 0, 0) has no rounding in a float. The
        // loop goes on after a match, so every copy of the control point in the mesh is checked.
        if (record[0] != row.rest.x || record[1] != row.rest.y || record[2] != row.rest.z)
          continue;
        found++;
        GRPVECTOR p = ClassicSceneInverse(&object).TransformPoint(FBXPOSES::ClassicVertex(element, i));
        EXPECT_NEAR(p.x, row.drawn.x, 1e-4) << reader << " " << row.what;
        EXPECT_NEAR(p.y, row.drawn.y, 1e-4) << reader << " " << row.what;
        EXPECT_NEAR(p.z, row.drawn.z, 1e-4) << reader << " " << row.what;
      }
      // Without this, a mesh holding no vertex at the rest point would pass with nothing compared.
      EXPECT_GT(found, 0) << reader << " " << row.what;
    }
}

// Checks only the log; the matrix for order 6 is a row of NodeRows. The file is used without
// RotationActive, so the line is expected even where the order has no effect on the node.
TEST(FbxAnimNodes, SphericOrderIsReadAsXyzWithOneLine)
{
  std::string text = FBXANIMRULE::Replace(ImportFixture("fbx-anim-rotation-order.fbx"),
                                          "\"RotationOrder\", \"enum\", \"\", \"\",5",
                                          "\"RotationOrder\", \"enum\", \"\", \"\",6");
  for (const char* reader : READERS)
  {
    GRPOBJECT object;
    // Made anew for each reader and before the load, so each reader must write the line itself,
    // exactly once.
    LOGCAPTURE log;
    ASSERT_EQ(Load(reader, text, &object), &object) << reader;
    ASSERT_EQ(log.GetLines().size(), 1u) << reader;
    EXPECT_NE(log.GetLines()[0].message.find("spheric rotation order taken as XYZ"), std::string::npos)
        << log.GetLines()[0].message;
    EXPECT_NE(log.GetLines()[0].message.find("reduced.fbx"), std::string::npos) << log.GetLines()[0].message;
  }
}
