// The entity reader with memory running out (tests/support/refusal.h):
// each request of MOPRA::MODEL::LoadModel refused in turn (both forms of
// new and the malloc family). A load gives the whole model, cached under
// its name (with one line when its picture could not be decoded), or null
// with one line saying memory was lacking, the cache as it was; no
// exception, no leak under the sanitizers, and the next load with memory
// allowed gives what a load never refused gives.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimagecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"
#include "tests/support/testfolder.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

std::string ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Place(const GRPVECTOR& at)
{
  return std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z);
}

// What a load made: nodes by name and place, parts with their meshes'
// records, materials and skins, cameras, lights and animation clips.
std::vector<std::string> Contents(MOPRA::OBJECT* object)
{
  std::vector<std::string> out{"object " + object->GetName()};
  KVECTOR<MOPRA::NODE*>* nodes = object->GetNodes();
  for (uint32_t i = 0; i < nodes->GetSize(); i++)
    out.push_back("node " + nodes->Get(i)->GetName() + " at " + Place(nodes->Get(i)->GetPosition()));
  KVECTOR<MOPRA::ENTITY*>* parts = object->GetParts();
  for (uint32_t i = 0; i < parts->GetSize(); i++)
  {
    MOPRA::ENTITY* part = parts->Get(i);
    MOPRA::MESH* mesh = part->GetMesh();
    std::string line = "part " + part->GetName();
    if (mesh)
    {
      const float* v = mesh->GetVertices();
      line += ", " + std::to_string(mesh->GetVertexCount()) + " vertices " +
              std::string((const char*)v, v ? (size_t)mesh->GetVertexCount() * MOPRA::MESH::VERTEX_FLOATS * 4 : 0);
    }
    line += part->GetMaterial() ? ", material " + part->GetMaterial()->name : std::string();
    line += part->GetSkin() ? ", skinned" : "";
    out.push_back(line);
  }
  for (uint32_t i = 0; i < object->GetCameras()->size; i++)
    out.push_back("camera " + object->GetCameras()->data[i]->GetName());
  for (uint32_t i = 0; i < object->GetLights()->size; i++)
    out.push_back("light " + object->GetLights()->data[i]->GetName());
  MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
  for (auto& clip : set ? set->GetAnimations() : std::map<int32_t, MOPRA::ANIMATION::CLIP*>())
    out.push_back("clip " + std::to_string(clip.first) + ", " + std::to_string(clip.second->GetCurves()->size) +
                  " curves from " + std::to_string(clip.second->GetStart()) + " to " +
                  std::to_string(clip.second->GetEnd()));
  return out;
}

// A load of a model file written under the graphics folder, with its
// picture beside it, as the game loads one: the texture cache there before
// it, everything loaded gone after it.
struct LOAD
{
  explicit LOAD(const std::string& name) : name(name) { MOPRA::TEXTURECACHE::GetInstance(); }
  ~LOAD() { MODELFILES::DeleteLoadedAndCaches(); }
  LOAD(const LOAD&) = delete;
  LOAD& operator=(const LOAD&) = delete;
  MOPRA::OBJECT* Run() { return MOPRA::MODEL::LoadModel(name, 0); }
  std::string name;
};

// The lines of a log.
std::vector<std::string> Lines(const LOGCAPTURE& log)
{
  std::vector<std::string> out;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    out.push_back(line.message);
  return out;
}

// Sweeps the load of the file (a path under the sources) at each of the
// first FIRST_COUNTS requests, then every stride-th.
void SweepModel(const std::string& path, uint64_t stride)
{
  const uint64_t FIRST_COUNTS = 100;
  TESTFOLDER folder;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string text = ReadFile(std::string(MOPRA_TEST_DATA "/../../../") + path);
  ASSERT_FALSE(text.empty()) << path;
  MODELFILES::WriteResource(name, text);
  MODELFILES::WriteResource("palette.png", ReadFile(MOPRA_TEST_DATA "/../../../resources/graphics/palette.png"));
  std::vector<std::string> whole, wholeLines;
  {
    LOGCAPTURE log;
    LOAD load(name);
    MOPRA::OBJECT* object = load.Run();
    ASSERT_NE(object, nullptr);
    whole = Contents(object);
    wholeLines = Lines(log);
  }
  ASSERT_GE(whole.size(), 3u);
  std::vector<REFUSALCOUNT> counts;
  {
    LOAD load(name);
    counts = SweepCounts([&] { load.Run(); }, KINDS, FIRST_COUNTS, stride);
  }
  ASSERT_GT(counts.size(), 10u);
  size_t refused = 0;
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(name + ", " + count.Trace());
    LOGCAPTURE log;
    LOAD load(name);
    const size_t cached = MOPRA::MODEL::GetCacheSize();
    MOPRA::OBJECT* object = nullptr;
    EXPECT_NO_THROW(object = Refused(count.n, [&] { return load.Run(); }, count.kinds));
    std::vector<std::string> lines = Lines(log);
    if (object)
    {
      EXPECT_EQ(Contents(object), whole);
      EXPECT_EQ(MOPRA::MODEL::FindCached(name), object);
      // Whole, or whole with the one line of a picture not decoded.
      std::vector<std::string> more;
      for (const std::string& line : lines)
        if (std::find(wholeLines.begin(), wholeLines.end(), line) == wholeLines.end())
          more.push_back(line);
      EXPECT_EQ(lines.size(), wholeLines.size() + more.size());
      EXPECT_LE(more.size(), 1u);
      for (const std::string& line : more)
        EXPECT_NE(line.find(".png"), std::string::npos) << line;
      continue;
    }
    refused++;
    EXPECT_EQ(MOPRA::MODEL::FindCached(name), nullptr);
    EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), cached);
    if (lines.empty())
    {
      ADD_FAILURE() << "no line";
      continue;
    }
    EXPECT_NE(lines.back().find("no memory"), std::string::npos) << lines.back();
    // The other lines are lines of the whole load.
    for (size_t i = 0; i + 1 < lines.size(); i++)
      EXPECT_NE(std::find(wholeLines.begin(), wholeLines.end(), lines[i]), wholeLines.end()) << lines[i];
    MOPRA::OBJECT* again = load.Run();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Contents(again), whole);
  }
  EXPECT_GT(refused, 0u);
}
} // namespace

// A head of the game (a textured mesh), a skinned mesh with its animation,
// and an animated camera: each request refused to the first hundred, then
// every third.
TEST(LoadRefusal, EntityModelWholeOrNull)
{
  for (const char* path : {"resources/graphics/spade_head.fbx", "tests/entity/data/fbx/skinned.fbx",
                           "tests/import/data/fbx-camera-animated.fbx"})
  {
    SCOPED_TRACE(path);
    SweepModel(path, 3);
  }
}

// Five more files: a skin under a chain of bones, a blend shape of two
// channels, an animation in three layers, a lamp and a mesh on a camera,
// and a picture held in the file.
TEST(LoadRefusal, EntityModelFixturesWholeOrNull)
{
  for (const char* path :
       {"tests/import/data/fbx-skin-rrss-chain.fbx", "tests/import/data/fbx-blendshape-two-channels.fbx",
        "tests/import/data/fbx-layer-scale-three-layers.fbx", "tests/import/data/fbx-lamp-and-mesh-on-camera-inch.fbx",
        "tests/entity/data/fbx/textured.fbx"})
  {
    SCOPED_TRACE(path);
    SweepModel(path, 3);
  }
}

namespace
{
// The registries' counts: nodes, parts and objects.
std::vector<uint32_t> Registered()
{
  return {MOPRA::NODE::GetRegisteredCount(), MOPRA::ENTITY::GetRegisteredCount(),
          MOPRA::OBJECT::GetRegisteredCount()};
}

// The game's card description and the files it names, under the graphics
// folder.
void WriteCard()
{
  for (const char* name : {"card.mopra", "card_model.fbx", "card_walk.fbx", "card_attack.fbx", "card_death.fbx",
                           "palette.png"})
    MODELFILES::WriteResource(name, ReadFile(MOPRA_TEST_DATA "/../../../resources/graphics/" + std::string(name)));
}
} // namespace

// The card's description read directly (the call that answers null with
// one line), each of its first requests refused: the object, or null with
// one line, and no exception.
TEST(LoadRefusal, DescriptionReadDirectlyIsWholeOrNull)
{
  TESTFOLDER folder;
  WriteCard();
  const std::string path = MOPRA::TEXTURECACHE::GetGraphicsRoot() + "card.mopra";
  for (uint64_t n = 1; n <= 30; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n));
    LOGCAPTURE log;
    LOAD load("card.mopra");
    MOPRA::OBJECT* object = nullptr;
    EXPECT_NO_THROW(object = Refused(n, [&] { return MOPRA::MODEL::LoadDescription(path); }, KINDS));
    // Refused while opening the file, the reader says it cannot read it.
    if (!object)
      EXPECT_EQ(log.GetLines().size(), 1u);
  }
}

// The card's description loaded as the game loads it, each request refused
// to the first hundred, then every tenth: a refused load leaves the
// registries as they were, and the retry loads it.
TEST(LoadRefusal, RefusedDescriptionLeavesNothingRegistered)
{
  TESTFOLDER folder;
  WriteCard();
  std::vector<REFUSALCOUNT> counts;
  {
    LOAD load("card.mopra");
    counts = SweepCounts([&] { load.Run(); }, KINDS, 100, 10);
  }
  ASSERT_GT(counts.size(), 100u);
  size_t refused = 0;
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    LOGCAPTURE log;
    LOAD load("card.mopra");
    const std::vector<uint32_t> before = Registered();
    MOPRA::OBJECT* object = nullptr;
    EXPECT_NO_THROW(object = Refused(count.n, [&] { return load.Run(); }, count.kinds));
    if (object)
      continue;
    refused++;
    EXPECT_EQ(Registered(), before);
    EXPECT_NE(load.Run(), nullptr);
  }
  EXPECT_GT(refused, 0u);
}
