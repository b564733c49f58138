// Takes without their times and keys no float holds played the way a user
// plays them. The skinned
// triangles of the FBX rule's vertex rows (a skin without a
// bind pose, five weights on a vertex, the geometric transform of a
// skinned mesh; tests/import/fbxanimrule.h) loaded by both classic readers
// and drawn through the skinning vertex program: the row's vertex is a
// corner of the drawn triangle (tests/import/drawnskin.h).
#include <gtest/gtest.h>

#include <cmath>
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
#include "tests/support/fbxnumberkinds.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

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

// The object added to the view's scene, its takes played from their start
// on a hand clock; null without an animation control.
HANDCLOCK* PlayInScene(IMPORTSCENE& view, GRPOBJECT* object)
{
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  HANDCLOCK* clock = control ? new HANDCLOCK() : nullptr;
  if (control)
    control->SetTimer(clock);
  object->ResetAnimation();
  view.scene->AddObject(object);
  return clock;
}

// Where the node stands in the file's frame.
GRPVECTOR PlacedAt(GRPOBJECT* object, GRPNODE* node)
{
  return ClassicSceneInverse(object).TransformPoint(node->GetWorldMatrix()->TransformPoint(GRPVECTOR(0, 0, 0)));
}
} // namespace

// Played from its start on a clock that moves half a second before each
// drawn frame: a take without "LocalStart" and "LocalStop" spans its keys,
// A0N's translation keys (1, 3, 3), (2, 2, 5), (0, 1, 1) at 0, 1, 2 s; a
// curve with a key value no float holds (NaN, 1.#INF, 1e+300 in x) is left
// out with one line, x then the curve node's default 0. N's x keyed 0, 4, 2
// at 0, 1, 2 s: a middle key time, attribute flag or reference count no
// 64-bit integer holds (nan, inf, -1.#IND, 1e39, 10^30, 2^63) leaves its
// curve out with one line, x then 0.
TEST_F(FbxAnimNodesDrawn, TakesPlayOverTheirKeysInTheFrame)
{
  struct TAKECASE
  {
    std::string what;
    std::string text;
    const char16_t* node;
    GRPVECTOR places[4];
    std::string line; // empty: none
  };
  const std::string leftOut = "curve \"AnimCurve::\" (50001) has a key value that is not a number a float holds: "
                              "the curve is left out";
  std::vector<TAKECASE> cases = {
      {"without times", ImportFixture("fbx-take-without-times.fbx"), u"Model::A0N", {{1, 2, 0}, {2, 2, 0.5f}, {3, 2, 1}, {3, 3.5f, 1}}, ""},
      {"value nan", ImportFixture("fbx-key-nan.fbx"), u"Model::A0N", {{0, 2, 0}, {0, 2, 0.5f}, {0, 2, 1}, {0, 3.5f, 1}}, leftOut},
      {"value 1.#INF", ImportFixture("fbx-key-inf-ms.fbx"), u"Model::A0N", {{0, 2, 0}, {0, 2, 0.5f}, {0, 2, 1}, {0, 3.5f, 1}}, leftOut},
      {"value 1e300", ImportFixture("fbx-key-1e300.fbx"), u"Model::A0N", {{0, 2, 0}, {0, 2, 0.5f}, {0, 2, 1}, {0, 3.5f, 1}}, leftOut},
  };
  const std::string keyTimes = ImportFixture("fbx-keytime-base.fbx");
  cases.push_back({"keys as written", keyTimes, u"Model::N", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {3, 0, 0}}, ""});
  for (const FBXNUMBERKINDS::WHOLE& whole : FBXNUMBERKINDS::WHOLES)
  {
    ASSERT_NE(keyTimes.find(whole.written), std::string::npos) << whole.what;
    for (const char* spelling : FBXNUMBERKINDS::WHOLE_SPELLINGS)
      cases.push_back({std::string(whole.what) + " " + spelling, FBXNUMBERKINDS::Respelled(keyTimes, whole, spelling),
                       u"Model::N", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, FBXNUMBERKINDS::WholeLeftOut(whole)});
  }
  for (const TAKECASE& c : cases)
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
    {
      const std::string what = std::string(reader) + " " + c.what;
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      LOGCAPTURE log;
      GRPOBJECT* object = LoadClassicNew(reader, c.text, u"takes.fbx");
      ASSERT_NE(object, nullptr) << what;
      ASSERT_EQ(log.GetLines().size(), c.line.empty() ? 0u : 1u) << what;
      if (!c.line.empty())
      {
        EXPECT_EQ(log.GetLines()[0].message, "\"takes.fbx\": " + c.line) << what;
      }
      HANDCLOCK* clock = PlayInScene(view, object);
      ASSERT_NE(clock, nullptr) << what;
      GRPNODE* node = object->GetNode(c.node);
      ASSERT_NE(node, nullptr) << what;
      for (int step = 0; step < 4; step++)
      {
        if (step)
          clock->now += 500000;
        view.Draw();
        const GRPVECTOR at = PlacedAt(object, node);
        const std::string when = what + " at " + std::to_string(step * 0.5) + " s";
        EXPECT_NEAR(at.x, c.places[step].x, 1e-3) << when;
        EXPECT_NEAR(at.y, c.places[step].y, 1e-3) << when;
        EXPECT_NEAR(at.z, c.places[step].z, 1e-3) << when;
      }
    }
}

// N's x keyed 0, 4, 6.4 at 0, 1, 2.4 s and y 0, -2 at 0, 2.4 s, linear,
// its curve node's defaults 5 and -1.5 (the values when the file was
// saved). Looped over two takes and more on a clock of 30 frames a second,
// every drawn frame shows the pose the keys give at its time within the
// take, the frames that come round too. A take's "LocalStart" or
// "LocalStop" no 64-bit integer holds is left out with one line: the take
// plays over its keys, as one without times does.
TEST_F(FbxAnimNodesDrawn, LoopingTakeShowsItsKeysAtEveryFrame)
{
  const std::string text = ImportFixture("fbx-loop-defaults-unlike-keys.fbx");
  const std::string stop = "P: \"LocalStop\", \"KTime\", \"Time\", \"\",110846779200\n";
  ASSERT_NE(text.find(stop), std::string::npos);
  auto range = [&](const std::string& start, const std::string& end) {
    const std::string started = start.empty() ? "" : "P: \"LocalStart\", \"KTime\", \"Time\", \"\"," + start + "\n\t\t\t";
    return FBXCURVERULE::Replaced(text, stop, started + "P: \"LocalStop\", \"KTime\", \"Time\", \"\"," + end + "\n");
  };
  struct RANGECASE
  {
    const char* start;
    const char* stop;
    const char* leftOut; // the property the line names, or null
  };
  const RANGECASE cases[] = {
      {"", "110846779200", nullptr},
      {"0", "110846779200", nullptr},
      {"", "nan", "LocalStop"},
      {"", "-1.#IND", "LocalStop"},
      {"", "1e39", "LocalStop"},
      {"", "9223372036854775808", "LocalStop"},
      {"9223372036854775808", "110846779200", "LocalStart"},
      {"1924423250", "nan", "LocalStop"},
  };
  const int64_t step = 33333; // microseconds: 30 frames a second
  for (const RANGECASE& c : cases)
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
    {
      const std::string what = std::string(reader) + " start " + c.start + " stop " + c.stop;
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      LOGCAPTURE log;
      GRPOBJECT* object = LoadClassicNew(reader, range(c.start, c.stop), u"loop.fbx");
      ASSERT_NE(object, nullptr) << what;
      ASSERT_EQ(log.GetLines().size(), c.leftOut ? 1u : 0u) << what;
      if (c.leftOut)
      {
        EXPECT_EQ(log.GetLines()[0].message, std::string("\"loop.fbx\": take \"AnimStack::Take\" has a \"") +
                                                 c.leftOut +
                                                 "\" that is not a whole number a 64-bit integer holds: its range "
                                                 "is left out, the take plays over its keys")
            << what;
      }
      HANDCLOCK* clock = PlayInScene(view, object);
      ASSERT_NE(clock, nullptr) << what;
      GRPNODE* node = object->GetNode(u"Model::N");
      ASSERT_NE(node, nullptr) << what;
      for (int frame = 0; frame < 160; frame++)
      {
        if (frame)
          clock->now += step;
        view.Draw();
        const double t = std::fmod(frame * step / 1e6, 2.4);
        const double x = t < 1.0 ? 4.0 * t : 4.0 + 2.4 * (t - 1.0) / 1.4;
        const double y = -2.0 * t / 2.4;
        const GRPVECTOR at = PlacedAt(object, node);
        EXPECT_NEAR(at.x, x, 1e-3) << what << " frame " << frame;
        EXPECT_NEAR(at.y, y, 1e-3) << what << " frame " << frame;
      }
    }
}

// N's x keyed -4, 0, 4 at -1, 0, 1 s, linear (x = 4 t), its take ending at
// 1 s. Played from its start on a clock of 30 frames a second over three
// loops, a take plays from its "LocalStart", before zero, at zero or after
// it, and comes round to it: every drawn frame shows the keys' pose at
// LocalStart + (clock modulo the take's length).
TEST_F(FbxAnimNodesDrawn, TakeLoopsFromItsLocalStart)
{
  const std::string text = ImportFixture("fbx-take-negative-start.fbx");
  const std::string start = "\"LocalStart\", \"KTime\", \"Time\", \"\",-46186158000";
  ASSERT_NE(text.find(start), std::string::npos);
  const double starts[] = {-1.0, -0.25, 0.0, 0.5};
  const int64_t step = 33333; // microseconds: 30 frames a second
  for (double seconds : starts)
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
    {
      const std::string what = std::string(reader) + " start " + std::to_string(seconds) + " s";
      const int64_t ticks = (int64_t)std::llround(seconds * FBXCURVERULE::TICKS_PER_SECOND);
      IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
      ASSERT_TRUE(view.ready) << what;
      LOGCAPTURE log;
      GRPOBJECT* object = LoadClassicNew(
          reader, FBXCURVERULE::Replaced(text, start, start.substr(0, start.rfind(',') + 1) + std::to_string(ticks)),
          u"start.fbx");
      ASSERT_NE(object, nullptr) << what;
      EXPECT_EQ(log.GetLines().size(), 0u) << what;
      HANDCLOCK* clock = PlayInScene(view, object);
      ASSERT_NE(clock, nullptr) << what;
      GRPNODE* node = object->GetNode(u"Model::N");
      ASSERT_NE(node, nullptr) << what;
      const double length = 1.0 - seconds;
      const int frames = (int)std::ceil(3 * length * 30) + 1;
      for (int frame = 0; frame < frames; frame++)
      {
        if (frame)
          clock->now += step;
        view.Draw();
        const double t = seconds + std::fmod(frame * step / 1e6, length);
        EXPECT_NEAR(PlacedAt(object, node).x, 4.0 * t, 1e-3) << what << " frame " << frame;
      }
    }
}

// A take started and then stopped at its last frame holds its last pose in
// every later frame, whatever its length and whichever stop is called: N's
// x keyed 0 to 6.4 over the take, played half a second first.
TEST_F(FbxAnimNodesDrawn, TakeStoppedAtItsLastFrameHoldsItsLastPose)
{
  const std::string text = ImportFixture("fbx-take-stopped-at-last-frame-2p4s.fbx");
  std::vector<double> lengths = {1.0, 2.4, 3.3, 7.7};
  for (int k : {1, 2, 29, 31, 72, 99, 151, 230, 299, 300})
    lengths.push_back(k / 30.0);
  for (double seconds : lengths)
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
      for (const char* stop : {"CONTROL::StopAllAtFrame", "STACK::GoToFrameAndStop"})
      {
        const std::string what = std::string(reader) + " " + std::to_string(seconds) + " s " + stop;
        const int64_t end = (int64_t)std::llround(seconds * FBXCURVERULE::TICKS_PER_SECOND);
        IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
        ASSERT_TRUE(view.ready) << what;
        GRPOBJECT* object =
            LoadClassicNew(reader, FBXCURVERULE::Replaced(text, "110846779200", std::to_string(end)), u"stop.fbx");
        ASSERT_NE(object, nullptr) << what;
        auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
        ASSERT_NE(control, nullptr) << what;
        GRPANIMATION::STACK* stack = control->GetStacks()->values.size ? control->GetStacks()->values.data[0] : nullptr;
        ASSERT_NE(stack, nullptr) << what;
        auto* clock = new HANDCLOCK();
        control->SetTimer(clock);
        object->ResetAnimation();
        view.scene->AddObject(object);
        GRPNODE* node = object->GetNode(u"Model::N");
        ASSERT_NE(node, nullptr) << what;
        clock->now += 500000;
        view.Draw();
        if (std::string(stop) == "CONTROL::StopAllAtFrame")
          control->StopAllAtFrame(stack->GetLastFrame());
        else
          stack->GoToFrameAndStop(stack->GetLastFrame());
        for (int frame = 1; frame <= 3; frame++)
        {
          clock->now += 500000;
          view.Draw();
          EXPECT_NEAR(PlacedAt(object, node).x, 6.4f, 1e-4) << what << " frame " << frame;
        }
      }
}
