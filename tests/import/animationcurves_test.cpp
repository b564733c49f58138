// The animation curves two FBX readers make of a generated take
// (bench/fbxbenchanimation.h, cut to a few frames), baked with automatic
// tangents on every key or mixed with runs of user tangents, linear and
// constant keys: every curve, at each key and a third of a frame past it,
// against the key values the generator writes and the value the FBX rule
// gives between them. (GRPFILE3DFBX does not read this file; its curves are
// the same class as GRPMODELFBX's.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "bench/fbxbenchanimation.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopramodel.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "images/mopraimagecache.h"
#include "import/grpmodelfbx.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/logcapture.h"

namespace
{
const int FRAMES = 40;
using FBXCURVERULE::TANGENT;

// The take as generated: one cubic attribute with automatic tangents for
// every key.
std::string Baked()
{
  return FBXBENCHANIMATION::Generate(FRAMES);
}

// The same take with four attributes shared by runs of keys: linear (keys
// 0-1), cubic automatic (keys 2-6), cubic with user tangents of slopes 1
// and -1 per second and no weight flags (keys 7-13), constant.
std::string Mixed()
{
  std::string text = Baked();
  const std::pair<std::string, std::string> swaps[] = {
      {"KeyAttrFlags: *1 {\n\t\t\ta: 24840\n", "KeyAttrFlags: *4 {\n\t\t\ta: 24836,24840,1032,24834\n"},
      {"KeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,255790911,0\n",
       "KeyAttrDataFloat: *16 {\n\t\t\ta: 0,0,0,0,0,0,255790911,0,1065353216,3212836864,218434821,0,"
       "0,0,0,0\n"},
      {"KeyAttrRefCount: *1 {\n\t\t\ta: 40\n", "KeyAttrRefCount: *4 {\n\t\t\ta: 2,5,7,26\n"},
  };
  for (const auto& swap : swaps)
    text = FBXCURVERULE::Replaced(text, swap.first, swap.second);
  return text;
}

// The key value the generator writes for bone b, property p (0 T, 1 R,
// 2 S), axis and frame, read back as the file holds it.
double KeyValue(int b, int p, int axis, int f)
{
  const double wave = std::sin(0.01 * f * (1 + axis) + b);
  const double value = p == 0 ? (axis == 1) + 0.1 * wave : (p == 1 ? 45.0 * wave : 1.0 + 0.05 * wave);
  char text[32];
  snprintf(text, sizeof text, "%.6g", value);
  return strtod(text, nullptr);
}

// The automatic, clamped tangent at key f (of FRAMES, a frame apart).
TANGENT Automatic(int b, int p, int axis, int f)
{
  const double frame = 1.0 / 30.0, at = KeyValue(b, p, axis, f);
  const double before = f > 0 ? KeyValue(b, p, axis, f - 1) : 0.0;
  const double after = f + 1 < FRAMES ? KeyValue(b, p, axis, f + 1) : 0.0;
  return {FBXCURVERULE::AutomaticSlope(f > 0 ? &before : nullptr, at, f + 1 < FRAMES ? &after : nullptr, frame,
                                       frame, FBXCURVERULE::AUTOMATIC | FBXCURVERULE::TIME_INDEPENDENT | FBXCURVERULE::PROGRESSIVE),
          1.0 / 3.0};
}

// The value by the FBX rule a third of a frame past key f.
double ThirdPast(int b, int p, int axis, int f, bool mixed)
{
  const TANGENT up = {1.0, 1.0 / 3.0}, down = {-1.0, 1.0 / 3.0}, flat = {0.0, 1.0 / 3.0};
  const double y0 = KeyValue(b, p, axis, f), y1 = KeyValue(b, p, axis, f + 1);
  const double frame = 1.0 / 30.0, u = 1.0 / 3.0;
  if (!mixed)
    return FBXCURVERULE::Cubic(y0, y1, frame, Automatic(b, p, axis, f), Automatic(b, p, axis, f + 1), u);
  if (f < 2)
    return y0 + (y1 - y0) * u;
  // Segment 6 ends at a user key: the next-left slope of key 6's attribute
  // (0) of weight 1/3; segment 13 at a constant key whose tangent is
  // time-independent (automatic). The constant keys carry 0x100: they show
  // the next key's value.
  if (f < 6)
    return FBXCURVERULE::Cubic(y0, y1, frame, Automatic(b, p, axis, f), Automatic(b, p, axis, f + 1), u);
  if (f == 6)
    return FBXCURVERULE::Cubic(y0, y1, frame, Automatic(b, p, axis, f), flat, u);
  if (f <= 13)
    return FBXCURVERULE::Cubic(y0, y1, frame, up, f == 13 ? Automatic(b, p, axis, f + 1) : down, u);
  return y1;
}

// Each curve by (bone, property, axis): a value at a tick time.
using CURVES = std::map<std::tuple<int, int, int>, std::function<float(int64_t)>>;

// The bone number of a target name "Model::Bone<n>".
int BoneOf(const std::string& name)
{
  return atoi(name.c_str() + name.find("Bone") + 4);
}

// Checks every curve at each key and a third of a frame past it.
void ExpectTheFbxRule(const char* what, CURVES& curves, bool mixed)
{
  ASSERT_EQ(curves.size(), 90u) << what;
  for (auto& entry : curves)
  {
    auto [b, p, axis] = entry.first;
    for (int f = 0; f + 1 < FRAMES; f++)
    {
      const int64_t key = f * FBXBENCHANIMATION::TICKS_PER_FRAME;
      const double value = KeyValue(b, p, axis, f), between = ThirdPast(b, p, axis, f, mixed);
      EXPECT_NEAR(entry.second(key), value, 1e-5 * std::max(1.0, std::fabs(value)))
          << what << " bone " << b << " property " << p << " axis " << axis << " key " << f;
      EXPECT_NEAR(entry.second(key + FBXBENCHANIMATION::TICKS_PER_FRAME / 3), between,
                  2e-5 * std::max(1.0, std::fabs(between)))
          << what << " bone " << b << " property " << p << " axis " << axis << " past key " << f;
    }
  }
}

void CheckClassic(const std::string& text, bool mixed)
{
  GRPOBJECT* object = new GRPOBJECT();
  {
    GRPMODELFBX reader;
    reader.SetObject(object);
    ASSERT_NE(reader.LoadText(text, u"anim.fbx"), nullptr);
  }
  CURVES curves;
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  ASSERT_NE(control, nullptr);
  KMAP<uint32_t, GRPANIMATION::STACK*>* stacks = control->GetStacks();
  for (uint32_t s = 0; s < stacks->values.size; s++)
    for (uint32_t l = 0; l < stacks->values.data[s]->GetLayers()->size; l++)
    {
      KVECTOR<GRPANIMATION::NODE*>* nodes = stacks->values.data[s]->GetLayers()->data[l]->GetNodes();
      for (uint32_t n = 0; n < nodes->size; n++)
      {
        GRPANIMATION::NODE* node = nodes->data[n];
        int b = BoneOf(node->GetTargetName()->ConvertToStdString());
        KMAP<uint32_t, GRPANIMATION::CURVE*>* map = node->GetCurves();
        for (uint32_t c = 0; c < map->values.size; c++)
        {
          GRPANIMATION::CURVE* curve = map->values.data[c];
          curves[{b, node->GetPropertyType() - 1, (int)map->keys.data[c] - 2}] = [curve](int64_t t) {
            curve->Evaluate(t);
            return curve->GetValue();
          };
        }
      }
    }
  ExpectTheFbxRule(mixed ? "GRPMODELFBX mixed" : "GRPMODELFBX baked", curves, mixed);
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
}

void CheckEntity(const std::string& text, bool mixed)
{
  MOPRA::OBJECT* object;
  {
    MOPRA::MODEL reader;
    reader.SetFileName("anim.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    object = reader.ParseDocument(text, "anim");
  }
  CURVES curves;
  MOPRA::ANIMATION::SET* set = object ? object->GetPlayer()->GetAnimations() : nullptr;
  for (const auto& entry : set ? set->GetAnimations() : std::map<int32_t, MOPRA::ANIMATION::CLIP*>())
  {
    KVECTOR<MOPRA::ANIMATION::CHANNEL*>* channels = entry.second->GetChannels();
    for (uint32_t c = 0; c < channels->size; c++)
    {
      MOPRA::ANIMATION::CHANNEL* channel = channels->data[c];
      for (auto& component : channel->GetCurves())
      {
        MOPRA::ANIMATION::CURVE* curve = component.second;
        curves[{BoneOf(channel->GetTargetName()), channel->GetType() - 1, component.first}] = [curve](int64_t t) {
          curve->Evaluate(t);
          return curve->GetValue();
        };
      }
    }
  }
  ExpectTheFbxRule(mixed ? "entity mixed" : "entity baked", curves, mixed);
  MODELFILES::DeleteLoaded();
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
}
} // namespace

TEST(ANIMATIONCURVES, EachReaderFollowsTheFbxRuleOnTheGeneratedTake)
{
  LOGCAPTURE log;
  const std::string baked = Baked(), mixed = Mixed();
  ASSERT_NE(mixed, baked);
  for (bool isMixed : {false, true})
  {
    CheckClassic(isMixed ? mixed : baked, isMixed);
    CheckEntity(isMixed ? mixed : baked, isMixed);
  }
}
