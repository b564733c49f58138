// Curves, takes and frame rates of both classic FBX readers over reduced
// files that each use one more feature of the format, against the values
// the FBX rule gives (worked out here or taken from the files' keys).
#include <gtest/gtest.h>

#include <climits>
#include <string>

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

using FBXCURVERULE::Cubic;
using FBXCURVERULE::Replaced;
using FBXCURVERULE::TANGENT;

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};
const TANGENT AUTOMATIC = {0.0, 0.33};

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
  // Every layer of the take at that time, then the node's translation (1)
  // or rotation (2) component.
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
    GRPVECTOR* v = channel == 1 ? node->GetPosition() : node->GetRotation();
    return axis == 0 ? v->x : axis == 1 ? v->y : v->z;
  }
};

// The file with its current take named take ("" for none).
std::string WithTake(const char* file, const char* take)
{
  std::string text = ImportFixture(file);
  return take ? Replaced(text, "\tCurrent: \"Walk\"\n", std::string("\tCurrent: \"") + take + "\"\n") : text;
}
} // namespace

// Every key's value holds at its time, and between keys the cubic its
// tangents give, whatever segments come before: TCB keys (not evaluated:
// automatic tangents), a cubic key followed by a key without a tangent bit,
// a cubic segment after a linear one, user tangents without weight flags
// (weight 1/3) and weighted ones (still a straight line), and one take of
// several.
TEST(FbxAnimCurves, ClassicReadersFollowTheFbxRule)
{
  struct ROW
  {
    const char* file;
    const char* take;
    double seconds;
    int channel, axis;
    double expected;
  };
  const TANGENT ten = {10.0, 1.0 / 3.0};
  const ROW rows[] = {
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.0, 1, 0, 10.0},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 2.0, 1, 0, 0.0},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.5, 1, 0, 5.0},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.25, 1, 0, Cubic(0, 10, 1, AUTOMATIC, AUTOMATIC, 0.25)},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.75, 1, 0, Cubic(10, 0, 1, AUTOMATIC, AUTOMATIC, 0.75)},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 0.25, 1, 0, 2.5},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 0.5, 1, 0, 5.0},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 1.0, 1, 0, 10.0},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 1.5, 1, 0, 15.0},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 0.5, 1, 0, 5.0},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 1.5, 1, 0, 15.0},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 2.0, 1, 0, 20.0},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 2.5, 1, 0, Cubic(20, 30, 1, ten, ten, 0.5)},
      {"fbx-anim-user-tangents-unweighted.fbx", nullptr, 0.25, 1, 0, 2.5},
      {"fbx-anim-user-tangents-unweighted.fbx", nullptr, 0.6, 1, 0, 6.0},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.25, 1, 0, 2.5},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.5, 1, 0, 5.0},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.9, 1, 0, 9.0},
      {"fbx-anim-two-takes.fbx", nullptr, 1.0, 1, 0, 10.0},
      {"fbx-anim-two-takes.fbx", nullptr, 1.0, 2, 1, 0.0},
      {"fbx-anim-two-takes.fbx", "Run", 1.0, 1, 0, 0.0},
      {"fbx-anim-two-takes.fbx", "Run", 0.5, 2, 1, 45.0},
      {"fbx-anim-two-takes.fbx", "Run", 1.0, 2, 1, 90.0},
      {"fbx-anim-two-takes.fbx", "", 0.5, 1, 0, 5.0},
      {"fbx-anim-two-takes.fbx", "", 0.5, 2, 1, 0.0},
      {"fbx-anim-custom-rate-late-start.fbx", nullptr, 1.0, 1, 0, 5.0},
  };
  for (const char* reader : READERS)
    for (const ROW& row : rows)
    {
      LOADED loaded(reader, WithTake(row.file, row.take));
      ASSERT_EQ(loaded.result, loaded.object) << reader << " " << row.file;
      EXPECT_NEAR(loaded.ValueAt(row.seconds, row.channel, row.axis), row.expected, 1e-4)
          << reader << " " << row.file << " take " << (row.take ? row.take : "as written") << " at " << row.seconds;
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
