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
#include <initializer_list>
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

// Around a load of files written under the graphics folder, as the game
// loads them: the texture cache there before it, everything loaded gone
// after it.
struct LOAD
{
  LOAD() { MOPRA::TEXTURECACHE::GetInstance(); }
  ~LOAD() { MODELFILES::DeleteLoadedAndCaches(); }
  LOAD(const LOAD&) = delete;
  LOAD& operator=(const LOAD&) = delete;
};

// The lines of a log.
std::vector<std::string> Lines(const LOGCAPTURE& log)
{
  std::vector<std::string> out;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    out.push_back(line.message);
  return out;
}

// The registries' counts: nodes, parts and objects.
std::vector<uint32_t> Registered()
{
  return {MOPRA::NODE::GetRegisteredCount(), MOPRA::ENTITY::GetRegisteredCount(),
          MOPRA::OBJECT::GetRegisteredCount()};
}

// What the registries gained since their counts were before.
std::vector<uint32_t> Gained(const std::vector<uint32_t>& before)
{
  std::vector<uint32_t> now = Registered();
  for (size_t i = 0; i < now.size(); i++)
    now[i] -= before[i];
  return now;
}

// What a load gave: the object's contents, what it registered, whether it
// is cached under the name, and the lines said.
struct LOADED
{
  std::vector<std::string> contents;
  std::vector<uint32_t> registered;
  bool cached = false;
  std::vector<std::string> lines;
};

// run() (a load of the name, its files under the graphics folder) with each
// request refused, to the first hundred, then every stride-th. The object
// as a load never refused gives it, with its lines and at most one more of
// a picture not decoded; or null with a last line saying memory was
// lacking (the others lines of the whole load), the registries and the
// cache as they were, and a load again with memory giving the object.
template <class RUN>
void SweepLoad(const std::string& name, RUN run, uint64_t stride)
{
  // Only run()'s requests are counted and refused, not the test's own.
  auto load = [&](LOGCAPTURE& log) -> LOADED {
    std::vector<uint32_t> before;
    {
      REFUSALPAUSE pause;
      before = Registered();
    }
    MOPRA::OBJECT* object = nullptr;
    EXPECT_NO_THROW(object = run());
    REFUSALPAUSE after;
    if (!object)
      return LOADED{{}, Gained(before), false, Lines(log)};
    return LOADED{Contents(object), Gained(before), MOPRA::MODEL::FindCached(name) == object, Lines(log)};
  };
  LOADED whole;
  {
    LOGCAPTURE log;
    LOAD scope;
    whole = load(log);
  }
  ASSERT_GE(whole.contents.size(), 3u);
  std::vector<REFUSALCOUNT> counts;
  {
    LOAD scope;
    counts = SweepCounts([&] { run(); }, KINDS, 100, stride);
  }
  ASSERT_GT(counts.size(), 10u);
  size_t refused = 0;
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(name + ", " + count.Trace());
    LOGCAPTURE log;
    LOAD scope;
    const size_t cached = MOPRA::MODEL::GetCacheSize();
    LOADED loaded;
    {
      REFUSAL refusal(count.n, count.kinds);
      loaded = load(log);
    }
    const std::vector<std::string>& lines = loaded.lines;
    if (!loaded.contents.empty())
    {
      EXPECT_EQ(loaded.contents, whole.contents);
      EXPECT_EQ(loaded.registered, whole.registered);
      EXPECT_EQ(loaded.cached, whole.cached);
      // The whole load's lines, and one of a picture not decoded (its
      // line, if the whole load had one, may say memory was lacking).
      std::vector<std::string> more;
      for (const std::string& line : lines)
        if (std::find(whole.lines.begin(), whole.lines.end(), line) == whole.lines.end())
          more.push_back(line);
      for (const std::string& line : whole.lines)
        if (line.find(".png") == std::string::npos)
        {
          EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
      EXPECT_LE(lines.size(), whole.lines.size() + more.size()) << testing::PrintToString(lines);
      EXPECT_LE(more.size(), 1u);
      for (const std::string& line : more)
        EXPECT_NE(line.find(".png"), std::string::npos) << line;
      continue;
    }
    refused++;
    EXPECT_EQ(loaded.registered, std::vector<uint32_t>(3, 0));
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
      EXPECT_NE(std::find(whole.lines.begin(), whole.lines.end(), lines[i]), whole.lines.end()) << lines[i];
    LOGCAPTURE again;
    EXPECT_EQ(load(again).contents, whole.contents);
  }
  EXPECT_GT(refused, 0u);
}

// Sweeps the load of the file (a path under the sources) as the game loads
// a model, at each of the first hundred requests, then every stride-th.
void SweepModel(const std::string& path, uint64_t stride)
{
  TESTFOLDER folder;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string text = ReadFile(std::string(MOPRA_TEST_DATA "/../../../") + path);
  ASSERT_FALSE(text.empty()) << path;
  MODELFILES::WriteResource(name, text);
  MODELFILES::WriteResource("palette.png", ReadFile(MOPRA_TEST_DATA "/../../../resources/graphics/palette.png"));
  SweepLoad(name, [&] { return MOPRA::MODEL::LoadModel(name, 0); }, stride);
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
// Game resources, under the graphics folder.
void WriteResources(std::initializer_list<const char*> names)
{
  for (const char* name : names)
    MODELFILES::WriteResource(name, ReadFile(MOPRA_TEST_DATA "/../../../resources/graphics/" + std::string(name)));
}

// The game's card description and the files it names.
void WriteCard()
{
  WriteResources({"card.mopra", "card_model.fbx", "card_walk.fbx", "card_attack.fbx", "card_death.fbx", "palette.png"});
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
    LOAD load;
    MOPRA::OBJECT* object = nullptr;
    EXPECT_NO_THROW(object = Refused(n, [&] { return MOPRA::MODEL::LoadDescription(path); }, KINDS));
    // Refused while opening the file, the reader says it cannot read it.
    if (!object)
    {
      EXPECT_EQ(log.GetLines().size(), 1u);
    }
  }
}

// The card's description and the game's own (nivra) loaded as the game
// loads them, each request refused to the first hundred, then every Nth:
// a refused load leaves the registries as they were, and the retry loads
// it.
TEST(LoadRefusal, RefusedDescriptionLeavesNothingRegistered)
{
  TESTFOLDER folder;
  WriteCard();
  WriteResources({"nivra.mopra", "nivra_model.fbx", "nivra_idle.fbx", "nivra_death.fbx", "nivra_run.fbx"});
  struct CASE
  {
    const char* name;
    uint64_t stride;
  };
  for (const CASE& c : {CASE{"card.mopra", 10}, CASE{"nivra.mopra", 40}})
  {
    const std::string name = c.name;
    SweepLoad(name, [&] { return MOPRA::MODEL::LoadModel(name, 0); }, c.stride);
  }
}

// A model file read as the outermost call (CreateFromFBX, as a description
// reads its model), a head and the card with its two pictures: a refused
// read leaves the registries as they were.
TEST(LoadRefusal, RefusedModelFileLeavesNothingRegistered)
{
  TESTFOLDER folder;
  WriteResources({"spade_head.fbx", "card_model.fbx", "palette.png", "cards_sprites.png"});
  struct CASE
  {
    const char* file;
    uint64_t stride;
  };
  for (const CASE& c : {CASE{"spade_head.fbx", 3}, CASE{"card_model.fbx", 20}})
  {
    const std::string file = c.file;
    SweepLoad(file, [&] {
      std::string path;
      {
        REFUSALPAUSE pause; // the test's own
        path = MOPRA::TEXTURECACHE::GetGraphicsRoot() + file;
      }
      return MOPRA::MODEL::CreateFromFBX(path, 0, 3);
    }, c.stride);
  }
}
