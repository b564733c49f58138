// The planar mirror: the scene drawn mirrored in y = 0 where the reflective
// surfaces are, before the main pass draws the scene itself.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpvector.h"
#include "graphics/grpreflectionpass.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
const GRPCOLOR GREY(0.4f, 0.4f, 0.4f, 1.0f);

class REFLECTIONPASSGL : public CHECKEDRENDERER
{
protected:
  // The camera at the eye looking at the origin with +y up.
  void LookAtOrigin(const GRPVECTOR& from)
  {
    eye = from;
    GRPNODE* origin = scene->CreateNode();
    origin->SetPosition(0.0f, 0.0f, 0.0f);
    camera->SetPosition(eye.x, eye.y, eye.z);
    camera->SetTarget(origin);
  }

  // The window pixel of a point by the look-at camera and the 54 degree
  // square frustum of the fixture.
  void Project(const GRPVECTOR& point, int* x, int* y) const
  {
    GRPVECTOR forward = GRPVECTOR(0.0f, 0.0f, 0.0f) - eye;
    forward.Normalize();
    GRPVECTOR right = GRPVECTOR::CrossProduct(forward, GRPVECTOR(0.0f, 1.0f, 0.0f));
    right.Normalize();
    GRPVECTOR up = GRPVECTOR::CrossProduct(right, forward);
    GRPVECTOR d = point - eye;
    double depth = GRPVECTOR::Dot(d, forward) * tan(27.0 * M_PI / 180.0);
    *x = (int)lround(128.0 + 128.0 * GRPVECTOR::Dot(d, right) / depth);
    *y = (int)lround(128.0 + 128.0 * GRPVECTOR::Dot(d, up) / depth);
  }

  GRPVECTOR eye;
};
} // namespace

namespace
{
// A depth pre-pass beside the mirror, at the priority (the mirror at 0), or
// none.
struct MIRRORDEPTH
{
  const char* name;
  bool depth;
  int32_t priority;
};

void PrintTo(const MIRRORDEPTH& row, std::ostream* out)
{
  *out << row.name;
}

const MIRRORDEPTH MIRRORDEPTHS[] = {
  {"withoutDepthPass", false, 0},
  {"depthBeforeTheMirror", true, -10},
  {"depthBetweenMirrorAndMain", true, 10},
  {"depthAfterTheMainPass", true, 200},
};

class MIRRORGL : public REFLECTIONPASSGL, public testing::WithParamInterface<MIRRORDEPTH>
{
};
} // namespace

// A red square at (0, 1.5, 0) facing the camera over a grey reflective floor
// at y = 0 (x from -2 to 2, z from -2.6 to 2.6): the floor shows the
// square's image at (0, -1.5, 0) as far as the floor reaches (the camera's
// ray to (0, y, 0) meets the floor at z = 10 - 50 / (5 - y), past its edge
// below y = -1.76),
// and the square itself is drawn in front; a depth pre-pass, in any order,
// changes nothing.
TEST_P(MIRRORGL, TheFloorMirrorsTheSquareAboveIt)
{
  const MIRRORDEPTH& row = GetParam();
  LookAtOrigin(GRPVECTOR(0.0f, 5.0f, 10.0f));
  GRPPASS* pass = AddTypedPass("reflection", 0);
  ASSERT_NE(dynamic_cast<GRPREFLECTIONPASS*>(pass), nullptr);
  if (row.depth)
    AddTypedPass("depth", row.priority);
  GRPELEMENT* floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GREY);
  floor->GetNode()->SetRotation(-90.0f, 0.0f, 0.0f);
  floor->GetNode()->SetScale(2.0f, 2.6f, 1.0f);
  floor->SetReflective(true);
  AddSquare(scene->GetMainPass(), 0.0f, 1.5f, 0.0f, RED);
  Frame();
  Frame((std::string("reflectionpass_floor_") + row.name + ".png").c_str());

  const struct
  {
    float x, y, z;
    const GRPCOLOR* color;
  } points[] = {
    {0.0f, -1.5f, 0.0f, &RED},   // the image, seen on the floor at z = 2.31
    {0.0f, -0.8f, 0.0f, &RED},   // on the floor at z = 1.38
    {0.0f, -2.2f, 0.0f, &BLACK}, // past the floor's edge (z = 3.06): no mirror
    {0.0f, 1.5f, 0.0f, &RED},    // the square itself
    {1.5f, 0.0f, 0.0f, &GREY},   // the floor beside the image
    {1.5f, 0.0f, -1.5f, &GREY},  // the floor behind the square
    {0.0f, 3.5f, 0.0f, &BLACK},  // above the square
  };
  for (const auto& p : points)
  {
    int x = 0, y = 0;
    Project(GRPVECTOR(p.x, p.y, p.z), &x, &y);
    SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y << ", " << p.z);
    Expect(x, y, *p.color);
  }
}

INSTANTIATE_TEST_SUITE_P(DepthPasses, MIRRORGL, testing::ValuesIn(MIRRORDEPTHS),
                         [](const testing::TestParamInfo<MIRRORDEPTH>& info) { return std::string(info.param.name); });

// A grey reflective floor at y = 0 (half size 4), a red square (half 0.5)
// above it at (0, 1, -1.5) and a blue one under it at (0, -1, 1.5): the
// floor hides the blue square, and a mirror shows only what is in front of
// it, so no blue reaches the frame; the red square's image lies on the floor
// at (0, -1, -1.5). Seen from two places above the floor.
TEST_F(REFLECTIONPASSGL, TheMirrorShowsNothingFromBelowIt)
{
  GRPPASS* pass = AddTypedPass("reflection", 0);
  ASSERT_NE(dynamic_cast<GRPREFLECTIONPASS*>(pass), nullptr);
  GRPELEMENT* floor = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GREY);
  floor->GetNode()->SetRotation(-90.0f, 0.0f, 0.0f);
  floor->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
  floor->SetReflective(true);
  AddSquare(scene->GetMainPass(), 0.0f, 1.0f, -1.5f, RED)->GetNode()->SetScale(0.5f, 0.5f, 1.0f);
  AddSquare(scene->GetMainPass(), 0.0f, -1.0f, 1.5f, BLUE)->GetNode()->SetScale(0.5f, 0.5f, 1.0f);
  const GRPVECTOR eyes[] = {GRPVECTOR(0.0f, 3.0f, 8.0f), GRPVECTOR(2.0f, 1.5f, 6.0f)};
  for (const GRPVECTOR& from : eyes)
  {
    SCOPED_TRACE(testing::Message() << "eye " << from.x << ", " << from.y << ", " << from.z);
    LookAtOrigin(from);
    Frame();
    Frame(from.x == 0.0f ? "reflectionpass_below.png" : "reflectionpass_below_aside.png");
    std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    int blue = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      blue += pixels[i + 2] > 128 && pixels[i] < 64 ? 1 : 0;
    EXPECT_EQ(blue, 0);
    int x = 0, y = 0;
    Project(GRPVECTOR(0.0f, -1.0f, -1.5f), &x, &y);
    Expect(x, y, RED);
    Project(GRPVECTOR(0.0f, 1.0f, -1.5f), &x, &y);
    Expect(x, y, RED);
  }
}

namespace
{
// A depth pre-pass beside the mirror: the priorities of the two passes,
// which is put into the scene first, and whether the depth pass is switched
// off after the first frame.
struct PREPASS
{
  const char* name;
  bool reflection;
  int32_t depthPriority, reflectionPriority;
  bool depthFirst;
  bool depthOffLater;
};

void PrintTo(const PREPASS& row, std::ostream* out)
{
  *out << row.name;
}

const PREPASS PREPASSES[] = {
  {"depthAlone", false, 0, 0, true, false},
  {"depthThenReflectionAtZero", true, 0, 0, true, false},
  {"depthAtMinusTen", true, -10, 0, false, false},
  {"reflectionThenDepthAtZero", true, 0, 0, false, false},
  {"depthAtTen", true, 10, 0, true, false},
  {"depthAfterTheMainPass", true, 200, 0, true, false},
  {"depthSwitchedOffAfterAFrame", true, 0, 0, true, true},
};

class DEPTHPREPASSGL : public REFLECTIONPASSGL, public testing::WithParamInterface<PREPASS>
{
};
} // namespace

// A yellow square (0.3, 0.3, 0) drawn by the main pass after a depth
// pre-pass, with a reflection pass before or after it: the frame shows the
// square's own colour, as without the pre-pass, in whatever order the
// passes run.
TEST_P(DEPTHPREPASSGL, APrePassLeavesThePictureAsTheMainPassDrawsIt)
{
  const PREPASS& row = GetParam();
  GRPPASS* depth = nullptr;
  if (row.depthFirst)
    depth = AddTypedPass("depth", row.depthPriority);
  if (row.reflection)
    AddTypedPass("reflection", row.reflectionPriority);
  if (!row.depthFirst)
    depth = AddTypedPass("depth", row.depthPriority);
  ASSERT_NE(depth, nullptr);
  const GRPCOLOR yellow(0.3f, 0.3f, 0.0f, 1.0f);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, yellow);
  for (int frame = 1; frame <= 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    if (frame == 3 && row.depthOffLater)
      depth->SetEnabled(false);
    Frame((std::string("depthprepass_") + row.name + ".png").c_str());
    Expect(128, 128, yellow);
    Expect(10, 10, BLACK);
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, DEPTHPREPASSGL, testing::ValuesIn(PREPASSES),
                         [](const testing::TestParamInfo<PREPASS>& info) { return std::string(info.param.name); });

// The main pass given its own camera B at (4, 0, 10), the scene's current
// camera A at (0, 0, 10), both looking down -z: a yellow square (half 1) at
// z = 0 before a white one (half 4) at z = -2. From B a unit is 25.1 pixels
// at z = 0 and 20.9 at z = -2: yellow spans pixels 3 to 53, white 0 to 128.
// A depth pass lays the depth the main pass draws against, from B too, so
// the picture is the same with it and without it.
TEST_F(REFLECTIONPASSGL, ADepthPassDrawsFromTheMainPassesCamera)
{
  const GRPCOLOR yellow(1.0f, 1.0f, 0.0f, 1.0f);
  GRPCAMERA* own = scene->CreateCamera();
  own->SetPosition(4.0f, 0.0f, 10.0f);
  scene->GetMainPass()->SetCamera(own);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, yellow);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, -2.0f, WHITE)->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
  for (bool depth : {false, true})
  {
    SCOPED_TRACE(depth ? "with a depth pass" : "without a depth pass");
    if (depth)
      AddTypedPass("depth", 50);
    Frame();
    Frame(depth ? "depthpass_own_camera.png" : "depthpass_own_camera_none.png");
    Expect(28, 128, yellow);
    Expect(80, 128, WHITE);
    Expect(115, 128, WHITE); // behind A's view of the yellow square
    Expect(122, 150, WHITE);
    Expect(200, 128, BLACK);
  }
}
