// The animation curves two FBX readers make of a generated take
// (bench/fbxbenchanimation.h, cut to a few frames), summed into one hash per
// reader and file: keys, key attributes, segments with their Bezier points
// and the values evaluated between the keys. The hashes were taken from the
// readers as they were before the curves' segments came from one block.
// (GRPFILE3DFBX does not read this file; its curves are the same class as
// GRPMODELFBX's.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/fbxbenchanimation.h"
#include "entity/mopraanimationbezier.h"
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
#include "geometry/grpbeziercurve.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "images/mopraimagecache.h"
#include "import/grpmodelfbx.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fnvhash.h"
#include "tests/support/logcapture.h"

namespace
{
const int FRAMES = 40;

// FNV-1a over the bytes of each value added, and the curves counted.
struct HASH
{
  FNVHASH fnv;
  int curves = 0;

  template <class T>
  void Add(const T& item)
  {
    fnv.Value(item);
  }
  void AddPoint(const GRPPOINT& p)
  {
    Add(p.x);
    Add(p.y);
    Add(p.z);
  }
};

// The take as generated: one cubic attribute with automatic tangents for
// every key.
std::string Baked()
{
  return FBXBENCHANIMATION::Generate(FRAMES);
}

// The same take with four attributes shared by runs of keys: cubic
// automatic, cubic with user tangents and weights, linear, constant.
std::string Mixed()
{
  std::string text = Baked();
  const std::pair<std::string, std::string> swaps[] = {
      {"KeyAttrFlags: *1 {\n\t\t\ta: 24840\n", "KeyAttrFlags: *4 {\n\t\t\ta: 24840,1032,24836,24834\n"},
      {"KeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,255790911,0\n",
       "KeyAttrDataFloat: *16 {\n\t\t\ta: 0,0,255790911,0,1065353216,3212836864,218434821,0,"
       "0,0,0,0,0,0,0,0\n"},
      {"KeyAttrRefCount: *1 {\n\t\t\ta: 40\n", "KeyAttrRefCount: *4 {\n\t\t\ta: 5,7,1,27\n"},
  };
  for (const auto& swap : swaps)
    for (size_t at = text.find(swap.first); at != std::string::npos; at = text.find(swap.first, at))
    {
      text.replace(at, swap.first.size(), swap.second);
      at += swap.second.size();
    }
  return text;
}

void AddCurve(HASH& hash, GRPANIMATION::CURVE* curve)
{
  hash.curves++;
  for (uint32_t i = 0; i < curve->keyTimes.size; i++)
    hash.Add(curve->keyTimes.data[i]);
  for (uint32_t i = 0; i < curve->keyValues.size; i++)
    hash.Add(curve->keyValues.data[i]);
  for (uint32_t i = 0; i < curve->keyAttributeFlags.size; i++)
    hash.Add(curve->keyAttributeFlags.data[i]);
  for (uint32_t i = 0; i < curve->keyAttributeData.size; i++)
    hash.Add(curve->keyAttributeData.data[i]);
  for (uint32_t i = 0; i < curve->keyAttributeReferenceCounts.size; i++)
    hash.Add(curve->keyAttributeReferenceCounts.data[i]);
  hash.Add(curve->GetSegmentCount());
  for (int32_t i = 0; i < curve->GetSegmentCount() + 1; i++)
  {
    hash.Add(curve->GetSegmentFlag(i));
    GRPBEZIERCURVE* bezier = curve->GetSegmentCurve(i);
    hash.Add(bezier != nullptr);
    if (bezier)
    {
      hash.AddPoint(bezier->P0);
      hash.AddPoint(bezier->P1);
      hash.AddPoint(bezier->P2);
      hash.AddPoint(bezier->P3);
    }
  }
  for (uint32_t i = 0; i < curve->keyTimes.size; i++)
  {
    curve->Evaluate(curve->keyTimes.data[i] + FBXBENCHANIMATION::TICKS_PER_FRAME / 3);
    hash.Add(curve->GetValue());
  }
}

// Every curve of every stack's layers, through the curve nodes.
HASH HashClassic(GRPOBJECT* object)
{
  HASH hash;
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  if (!control)
    return hash;
  KMAP<uint32_t, GRPANIMATION::STACK*>* stacks = control->GetStacks();
  for (uint32_t s = 0; s < stacks->values.size; s++)
  {
    KVECTOR<GRPANIMATION::LAYER*>* layers = stacks->values.data[s]->GetLayers();
    for (uint32_t l = 0; l < layers->size; l++)
    {
      KVECTOR<GRPANIMATION::NODE*>* nodes = layers->data[l]->GetNodes();
      for (uint32_t n = 0; n < nodes->size; n++)
      {
        KMAP<uint32_t, GRPANIMATION::CURVE*>* curves = nodes->data[n]->GetCurves();
        for (uint32_t c = 0; c < curves->values.size; c++)
        {
          hash.Add(curves->keys.data[c]);
          AddCurve(hash, curves->values.data[c]);
        }
      }
    }
  }
  return hash;
}

template <class READER>
HASH LoadClassic(const std::string& text)
{
  GRPOBJECT* object = new GRPOBJECT();
  bool read;
  {
    READER reader;
    reader.SetObject(object);
    read = reader.LoadText(text, u"anim.fbx") != nullptr;
  }
  HASH hash = read ? HashClassic(object) : HASH();
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return hash;
}

HASH LoadEntity(const std::string& text)
{
  HASH hash;
  MOPRA::OBJECT* object;
  {
    MOPRA::MODEL reader;
    reader.SetFileName("anim.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    object = reader.ParseDocument(text, "anim");
  }
  MOPRA::ANIMATION::SET* set = object ? object->GetPlayer()->GetAnimations() : nullptr;
  for (const auto& entry : set ? set->GetAnimations() : std::map<int32_t, MOPRA::ANIMATION::CLIP*>())
  {
    KVECTOR<MOPRA::ANIMATION::CURVE*>* curves = entry.second->GetCurves();
    for (uint32_t c = 0; c < curves->size; c++)
    {
      MOPRA::ANIMATION::CURVE* curve = curves->data[c];
      hash.curves++;
      KVECTOR<MOPRA::ANIMATION::KEY>* keys = curve->GetKeys();
      for (uint32_t k = 0; k < keys->size; k++)
      {
        hash.Add(keys->data[k].time);
        hash.Add(keys->data[k].value);
        hash.Add(keys->data[k].mode);
      }
      KVECTOR<MOPRA::ANIMATION::BEZIER*>* beziers = curve->GetBeziers();
      hash.Add(beziers->size);
      for (uint32_t b = 0; b < beziers->size; b++)
        for (int p = 0; p < 4; p++)
        {
          hash.Add(beziers->data[b]->points[p].x);
          hash.Add(beziers->data[b]->points[p].y);
        }
      for (uint32_t k = 0; k < keys->size; k++)
      {
        curve->Evaluate(keys->data[k].time + FBXBENCHANIMATION::TICKS_PER_FRAME / 3);
        hash.Add(curve->GetValue());
      }
    }
  }
  MODELFILES::DeleteLoaded();
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  return hash;
}
} // namespace

TEST(ANIMATIONCURVES, EachReaderReadsTheGeneratedTakeAsBefore)
{
  LOGCAPTURE log;
  struct
  {
    const char* name;
    HASH (*load)(const std::string&);
    bool mixed;
    int curves;
    uint64_t hash;
  } cases[] = {
      {"GRPMODELFBX", LoadClassic<GRPMODELFBX>, false, 90, 0xa5fc7c04cf886f01ull},
      {"GRPMODELFBX", LoadClassic<GRPMODELFBX>, true, 90, 0x06c44a131b536f97ull},
      {"entity", LoadEntity, false, 90, 0x9933f0c764346ea0ull},
      {"entity", LoadEntity, true, 90, 0x903cb4fa37889b31ull},
  };
  const std::string baked = Baked(), mixed = Mixed();
  ASSERT_NE(mixed, baked);
  for (const auto& c : cases)
  {
    HASH hash = c.load(c.mixed ? mixed : baked);
    EXPECT_EQ(hash.curves, c.curves) << c.name << (c.mixed ? " mixed" : " baked");
    EXPECT_EQ(hash.fnv.Get(), c.hash) << c.name << (c.mixed ? " mixed" : " baked") << std::hex << " 0x" << hash.fnv.Get();
  }
}
