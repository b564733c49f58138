// Curves, takes and frame rates of both classic FBX readers over reduced
// files that each use one more feature of the format, against the values
// the FBX rule gives (worked out here or taken from the files' keys).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/grpstring.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "tests/import/importfolder.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/logcapture.h"

using FBXCURVERULE::Replaced;

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

// One reader's load of a text into an object of its own.
struct LOADED
{
  GRPOBJECT* object = new GRPOBJECT();
  GRPOBJECT* result = nullptr;

  LOADED(const char* reader, const std::string& text)
  {
    if (std::string(reader) == "GRPMODELFBX")
    {
      GRPMODELFBX model;
      model.SetObject(object);
      result = model.LoadText(text, u"reduced.fbx", 0);
    }
    else
    {
      GRPFILE3DFBX file;
      file.SetObject(object);
      result = file.LoadText(text, u"reduced.fbx");
    }
    GRPMATERIALLIBRARY::DelInstance();
  }
  ~LOADED() { delete object; }
  LOADED(const LOADED&) = delete;
  LOADED& operator=(const LOADED&) = delete;

  GRPANIMATION::CONTROL* Control() { return dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl()); }
  // The one take the load registered.
  GRPANIMATION::STACK* Stack()
  {
    GRPANIMATION::CONTROL* control = Control();
    return control && control->GetStacks()->values.size == 1 ? control->GetStacks()->values.data[0] : nullptr;
  }
  // Every layer of the take at that time, then the node's translation (1),
  // rotation (2) or scale (3) component.
  float ValueAt(double seconds, int channel, int axis, const char16_t* name = u"Model::N")
  {
    GRPANIMATION::STACK* stack = Stack();
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
    {
      GRPANIMATION::LAYER* layer = stack->GetLayers()->data[l];
      layer->SetTime((int64_t)(seconds * FBXCURVERULE::TICKS_PER_SECOND));
      layer->Update(0);
    }
    GRPNODE* node = object->GetNode(name);
    if (!node)
      return -1e9f;
    GRPVECTOR* v = channel == 1 ? node->GetPosition() : channel == 2 ? node->GetRotation() : node->GetScale();
    return axis == 0 ? v->x : axis == 1 ? v->y : v->z;
  }
};

} // namespace

// The table of the reduced files (FBXCURVERULE::ReducedFileRows) through
// both readers; the classic takes do not loop by themselves.
TEST(FbxAnimCurves, ClassicReadersFollowTheFbxRule)
{
  for (const char* reader : READERS)
    for (const FBXCURVERULE::ROW& row : FBXCURVERULE::ReducedFileRows())
    {
      if (row.loop)
        continue;
      LOADED loaded(reader, FBXCURVERULE::WithTake(ImportFixture(row.file), row.take));
      ASSERT_EQ(loaded.result, loaded.object) << reader << " " << row.file;
      EXPECT_NEAR(loaded.ValueAt(row.seconds, row.channel, row.axis, GRPSTRING(row.node).Get()), row.expected, 1e-4)
          << reader << " " << row.file << " take " << (row.take ? row.take : "as written") << " at " << row.seconds;
    }
}

// Keys 0, 1, 5, 5.5 at 0, 0.6, 1.7 and 2.5 s clamped progressively, the
// last segment weighted 0.9 / 0.1: key 2's right handle, 0.72 s long, ends
// at the last key's 5.5, and the curve stays below it: 5.412 at 2.3 s.
TEST(FbxAnimCurves, ProgressiveClampMeasuresAWeightedHandle)
{
  for (const char* reader : READERS)
  {
    LOADED loaded(reader, ImportFixture("fbx-anim-progressive-weighted-overshoot.fbx"));
    ASSERT_EQ(loaded.result, loaded.object) << reader;
    EXPECT_NEAR(loaded.ValueAt(2.3, 1, 0, u"Model::p2_both_0p9_0p1"), 5.412, 5e-4) << reader;
    for (double seconds = 1.7; seconds < 2.5; seconds += 0.05)
      EXPECT_LE(loaded.ValueAt(seconds, 1, 0, u"Model::p2_both_0p9_0p1"), 5.5f) << reader << " at " << seconds;
  }
}

// Time modes and their frame rates (14: the file's custom rate), and frames
// counted from the take's start: the take from 0.5 to 1.5 s is 12 frames
// at 12 per second, frames 6 to 18 of the file's timeline.
TEST(FbxAnimCurves, ClassicFrameRatesAndFramesFromTheTakesStart)
{
  struct ROW
  {
    int mode;
    double rate;
  };
  const ROW rows[] = {{14, 12.0}, {12, 1000.0}, {15, 96.0}, {16, 72.0}, {17, 59.94}, {11, 24.0}, {6, 30.0}};
  for (const char* reader : READERS)
    for (const ROW& row : rows)
    {
      std::string text = Replaced(ImportFixture("fbx-anim-custom-rate-late-start.fbx"), "\"TimeMode\", \"enum\", \"\", \"\",14",
                                  "\"TimeMode\", \"enum\", \"\", \"\"," + std::to_string(row.mode));
      LOADED loaded(reader, text);
      ASSERT_NE(loaded.Stack(), nullptr) << reader << " mode " << row.mode;
      GRPANIMATION::STACK* stack = loaded.Stack();
      EXPECT_DOUBLE_EQ(loaded.Control()->GetFrameRate(), row.rate) << reader << " mode " << row.mode;
      // Whole frames: 59 of them in the second at 59.94, the stop at 89.91.
      EXPECT_EQ(stack->GetFrameCount(), (int64_t)row.rate) << reader << " mode " << row.mode;
      EXPECT_EQ(stack->GetStop(), (int64_t)(row.rate * 1.5)) << reader << " mode " << row.mode;
      if (row.mode != 14)
        continue;
      // Frame 12 is 1 s, frame 9 0.75 s: x = 10 (t - 0.5) / 1.
      stack->SetFrame(12);
      EXPECT_NEAR(loaded.object->GetNode(u"Model::N")->GetPosition()->x, 5.0f, 1e-4) << reader;
      stack->SetFrame(9);
      EXPECT_NEAR(loaded.object->GetNode(u"Model::N")->GetPosition()->x, 2.5f, 1e-4) << reader;
      EXPECT_EQ(stack->TicksToFrames(stack->GetLocalStop()), 18) << reader;
      EXPECT_NEAR((double)stack->FramesToTicks(6), (double)stack->GetLocalStart(), 1.0) << reader;
    }
}

// A take whose end is the largest tick count, and keys at both ends of
// the tick range: frame numbers stop at the 32-bit limit, nothing
// overflows (the sanitizers see every step).
TEST(FbxAnimCurves, ClassicReadersKeepExtremeTimesInRange)
{
  for (const char* reader : READERS)
  {
    LOGCAPTURE log;
    LOADED huge(reader, ImportFixture("fbx-animstack-huge-stop.fbx"));
    if (huge.Stack())
    {
      EXPECT_EQ(huge.Stack()->GetStop(), INT32_MAX) << reader;
      EXPECT_EQ(huge.Stack()->GetFrameCount(), (int64_t)(30.0 * 9223372036854775807.0 / 46186158000.0)) << reader;
      huge.Stack()->SetFrame(INT64_MAX);
      huge.Stack()->SetFrame(INT64_MIN);
    }
    LOADED extremes(reader, ImportFixture("fbx-keytime-extremes.fbx"));
    if (extremes.Stack())
      for (double seconds : {-1e8, 0.0, 1e8})
      {
        float x = extremes.ValueAt(seconds, 1, 0, u"Model::M");
        EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << reader << " " << seconds;
      }
  }
}

// The two TCB segments of the reduced file take automatic tangents, and
// one line says so.
TEST(FbxAnimCurves, ClassicTangentModesNotEvaluatedAreSaidOnce)
{
  for (const char* reader : READERS)
  {
    LOGCAPTURE log;
    LOADED loaded(reader, ImportFixture("fbx-anim-tcb-tangents.fbx"));
    size_t said = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      said += line.message.find("2 cubic segments of a tangent mode not evaluated") != std::string::npos;
    EXPECT_EQ(said, 1u) << reader;
  }
}
