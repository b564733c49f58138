// A take without its times played the way a user plays it. The skinned
// triangles of the FBX rule's vertex rows (a skin without a
// bind pose, five weights on a vertex, the geometric transform of a
// skinned mesh; tests/import/fbxanimrule.h) loaded by both classic readers
// and drawn through the skinning vertex program: the row's vertex is a
// corner of the drawn triangle (tests/import/drawnskin.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "platform/mopratimer.h"
#include "tests/import/drawnskin.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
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

namespace
{
// A clock moved by hand, in microseconds.
class HANDCLOCK : public MOPRA::TIMER
{
public:
  uint64_t GetTicks() override { return now; }
  uint64_t now = 1000;
};
} // namespace

// A take without "LocalStart" and "LocalStop" spans its keys: played from
// its start on a clock that moves half a second before each drawn frame,
// A0N's translation keys (1, 3, 3), (2, 2, 5), (0, 1, 1) at 0, 1, 2 s.
TEST_F(FbxAnimNodesDrawn, TakeWithoutItsTimesPlaysOverItsKeys)
{
  const GRPVECTOR places[] = {{1, 2, 0}, {2, 2, 0.5f}, {3, 2, 1}, {3, 3.5f, 1}};
  for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
  {
    IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
    ASSERT_TRUE(view.ready) << reader;
    GRPOBJECT* object = LoadClassicNew(reader, ImportFixture("fbx-take-without-times.fbx"), u"times.fbx");
    ASSERT_NE(object, nullptr) << reader;
    auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
    ASSERT_NE(control, nullptr) << reader;
    auto* clock = new HANDCLOCK();
    control->SetTimer(clock);
    object->ResetAnimation();
    view.scene->AddObject(object);
    GRPNODE* node = object->GetNode(u"Model::A0N");
    ASSERT_NE(node, nullptr) << reader;
    for (int step = 0; step < 4; step++)
    {
      if (step)
        clock->now += 500000;
      view.Draw();
      const GRPVECTOR at =
          ClassicSceneInverse(object).TransformPoint(node->GetWorldMatrix()->TransformPoint(GRPVECTOR(0, 0, 0)));
      const std::string what = std::string(reader) + " at " + std::to_string(step * 0.5) + " s";
      EXPECT_NEAR(at.x, places[step].x, 1e-3) << what;
      EXPECT_NEAR(at.y, places[step].y, 1e-3) << what;
      EXPECT_NEAR(at.z, places[step].z, 1e-3) << what;
    }
  }
}
