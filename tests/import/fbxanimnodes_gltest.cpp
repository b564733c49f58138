// The skinned triangles of the FBX rule's vertex rows (a skin without a
// bind pose, five weights on a vertex, the geometric transform of a
// skinned mesh; tests/import/fbxanimrule.h) loaded by both classic readers
// and drawn through the skinning vertex program: the row's vertex is a
// corner of the drawn triangle (tests/import/drawnskin.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/import/drawnskin.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/importfolder.h"
#include "tests/support/gltestwindow.h"

class FbxAnimNodesDrawn : public GLTEST
{
};

TEST_F(FbxAnimNodesDrawn, SkinnedVertexTakesTheFbxRule)
{
  const std::vector<FBXANIMRULE::VERTEXROW> rows = FBXANIMRULE::VertexRows(
      ImportFixture("fbx-anim-skin-without-bind-pose.fbx"), ImportFixture("fbx-anim-five-weights.fbx"),
      ImportFixture("fbx-anim-skin-geometric-translation.fbx"));
  for (const FBXANIMRULE::VERTEXROW& row : rows)
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
    {
      const std::string what = std::string(reader) + " " + row.what;
      const GRPVECTOR drawn(row.drawn.x, row.drawn.y, row.drawn.z);
      // About 60 pixels a unit around the vertex.
      DRAWNSKIN::SCENE scene(window, reader, row.text, drawn, 4.0f);
      ASSERT_TRUE(scene.IsReady()) << what;
      scene.Draw(0.0);
      GLTESTWINDOW::WritePNG(TestOutPath("fbx_anim_skin_drawn_" + std::string(reader) + "_" +
                                         row.what.substr(0, row.what.find(' ')) + ".png"));
      DRAWNSKIN::ExpectCorner(scene, drawn, what);
    }
}
