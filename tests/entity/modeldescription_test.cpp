// ".mopra" model descriptions: models and shapes, animations from further
// files, per-part, per-node and root settings, and what refuses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "entity/mopraanimation.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/support/logcapture.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/testfolder.h"

namespace
{
using MODELFILES::ReadFixture;
using MODELFILES::WriteResource;

// Floats in one vertex. SettingsOfPartsNodesAndRoot compares it with 13, the highest index it
// reads from the first vertex.
const int F = MOPRA::MESH::VERTEX_FLOATS;



// Writes the three models afresh for each test and empties the registries after it. Since folder
// is a member, it exists before SetUp writes a file and is destroyed after TearDown has run.
class ModelDescription : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WriteResource("hero.fbx", ReadFixture("skinned.fbx"));
    WriteResource("run.fbx", ReadFixture("skinned-back.fbx"));
    WriteResource("static.fbx", ReadFixture("quad.fbx"));
  }
  void TearDown() override
  {
    // Load hands out bare pointers that the tests do not delete. What a load makes is held in
    // static registries, so without this call it would still be there when the next test starts.
    MODELFILES::DeleteLoaded();
  }

  // The text is written first because LoadModel gets a name and not the JSON. The same name may be
  // used again: MaterialsForEveryPart loads "thing.mopra" three times and expects each new text to
  // count.
  MOPRA::OBJECT* Load(const std::string& json, const std::string& name = "thing.mopra")
  {
    WriteResource(name, json);
    return MOPRA::MODEL::LoadModel(name, 0);
  }

  TESTFOLDER folder;
};

TEST_F(ModelDescription, SphereShape)
{
  MOPRA::OBJECT* object = Load(R"({"mesh": "sphere"})");
  ASSERT_TRUE(object);
  EXPECT_EQ(MOPRA::MODEL::FindCached("thing.mopra"), object);
  EXPECT_EQ(object->GetFileName(), "thing.mopra");
  ASSERT_EQ(object->GetParts()->GetSize(), 1u);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  // Compared by address: asking for a sphere with the same three arguments must give the very mesh
  // the part holds, so the shape is shared and not built again.
  EXPECT_EQ(part->GetMesh(), MOPRA::MESH::GetSphere(64, 64, 1.0f));
  EXPECT_EQ(part->GetNode()->GetParent(), object->GetRootNode());
  MOPRA::OBJECT* other = Load(R"({"mesh": "teapot"})", "other.mopra");
  ASSERT_TRUE(other);
  // An unknown shape name is not refused. The object loads with one part whose mesh is null, so
  // code that reads the mesh of a described part has to expect that.
  EXPECT_EQ(other->GetParts()->Get(0)->GetMesh(), nullptr);
}

TEST_F(ModelDescription, ModelWithAnimations)
{
  MOPRA::OBJECT* object = Load(R"({"model": "hero.fbx", "name": "Hero",
    "animations": [{"id": 5, "file": "run.fbx", "speed": 2, "loop": "false", "min": 0, "max": 9},
                   {"id": 6, "file": "run.fbx"}]})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetName(), "Hero");
  MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
  ASSERT_TRUE(set);
  // Three: the model's own clip under id 0 and the entries under ids 5 and 6. Both entries read
  // the same file, yet the speed and loop of entry 5 must not reach entry 6, which still loops.
  EXPECT_EQ(set->GetAnimationCount(), 3u);
  MOPRA::ANIMATION::CLIP* own = set->GetAnimation(0);
  MOPRA::ANIMATION::CLIP* run = set->GetAnimation(5);
  ASSERT_TRUE(own && run && set->GetAnimation(6));
  EXPECT_EQ(own->GetSecondName(), "hero.fbx");
  EXPECT_EQ(run->GetFirstName(), "run.fbx");
  EXPECT_FLOAT_EQ(run->GetSpeed(), 2.0f);
  EXPECT_FALSE(run->GetLoop());
  EXPECT_TRUE(set->GetAnimation(6)->GetLoop());
  // The first entry of the list is the one that starts, not the model's own clip 0.
  EXPECT_EQ(object->GetPlayer()->GetStartID(), 5);
  EXPECT_EQ(object->GetPlayer()->GetState(5), MOPRA::ANIMATION::PLAYER::PLAYING);
  // The reads chose the skin program again.
  EXPECT_EQ(object->GetParts()->Get(0)->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("skin"));
  // "run" turns the arm to -90 degrees in half a second, on a cubic
  // curve with flat ends: -45 at its middle.
  EXPECT_EQ(run->GetEnd(), 46186158000 / 2);
  struct
  {
    float fraction, degrees;
  } cases[] = {{0.5f, -45.0f}, {1.0f, -90.0f}};
  for (auto& c : cases)
  {
    // Paused first, so that the pose made by Update belongs to the fraction set here and not to
    // time that has passed.
    object->GetPlayer()->SetState(5, MOPRA::ANIMATION::PLAYER::PAUSED);
    object->GetPlayer()->SetProgress(5, c.fraction);
    object->Update();
    EXPECT_NEAR(object->FindNode("Model::Arm")->GetRotation().z, c.degrees, 1e-3) << c.fraction;
  }
}

TEST_F(ModelDescription, SettingsOfPartsNodesAndRoot)
{
  // Entity "None" and node "Model::Nothing" match nothing in the model and are passed over without
  // refusing the description. A scale may be one number for the three axes or a list of three.
  MOPRA::OBJECT* object = Load(R"({"model": "static.fbx", "shader": "vertexcolor",
    "entities": [{"name": "Body", "visibility": "false"}, {"name": "None", "visibility": "false"}],
    "node": [{"name": "Model::Arm", "position": [1, 2, 3], "rotation": [0, 45, 0], "scale": 2},
             {"name": "Model::Body", "scale": [1, 2, 3]}, {"name": "Model::Nothing", "scale": 4}],
    "hitbox": 0.5,
    "transform": {"translation": [4, 5, 6], "rotation": [10, 0, 0], "uv": "-xy", "scale": [1, 1, 2]}})");
  ASSERT_TRUE(object);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  EXPECT_FALSE(part->IsVisible());
  EXPECT_EQ(part->GetProgram(), MOPRA::PROGRAMLIBRARY::GetProgram("vertexcolor"));
  MOPRA::NODE* arm = object->FindNode("Model::Arm");
  EXPECT_FLOAT_EQ(arm->GetPosition().z, 3.0f);
  EXPECT_FLOAT_EQ(arm->GetRotation().y, 45.0f);
  EXPECT_FLOAT_EQ(arm->GetScale().y, 2.0f);
  MOPRA::NODE* body = object->FindNode("Model::Body");
  EXPECT_FLOAT_EQ(body->GetScale().x, 1.0f);
  EXPECT_FLOAT_EQ(body->GetScale().z, 3.0f);
  // One "hitbox" number h becomes a minimum and maximum pair for each axis: 0.5 gives -0.5 and 0.5
  // three times.
  const float halves[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
  for (int i = 0; i < 6; i++)
    EXPECT_FLOAT_EQ(object->GetHitBox()[i], halves[i]) << i;
  MOPRA::NODE* root = object->GetRootNode();
  EXPECT_FLOAT_EQ(root->GetPosition().y, 5.0f);
  EXPECT_FLOAT_EQ(root->GetRotation().x, 10.0f);
  EXPECT_FLOAT_EQ(root->GetScale().z, 2.0f);
  // The fixture's first corner has (u, v) = (0, 0); "-xy" makes it (1, 1).
  const float* corner = part->GetMesh()->GetVertices();
  ASSERT_TRUE(corner);
  // Floats 12 and 13 of a vertex hold u and v.
  EXPECT_FLOAT_EQ(corner[12], 1.0f);
  EXPECT_FLOAT_EQ(corner[13], 1.0f);
  EXPECT_GT(F, 13);
}

// "material" may name a file or hold the material itself. Either way the part gets it and its node
// loses rotation and scale. A file that cannot be found leaves both as the model gave them, and
// the load still succeeds.
TEST_F(ModelDescription, MaterialsForEveryPart)
{
  WriteResource("stone.json", R"({"name": "stone"})");
  struct
  {
    const char* json;
    const char* material;
  } cases[] = {
    {R"({"model": "static.fbx", "material": "stone.json"})", "stone"},
    {R"({"model": "static.fbx", "material": {"name": "wood"}})", "wood"},
  };
  for (auto& c : cases)
  {
    MOPRA::OBJECT* object = Load(c.json);
    ASSERT_TRUE(object) << c.json;
    MOPRA::ENTITY* part = object->GetParts()->Get(0);
    ASSERT_TRUE(part->GetMaterial()) << c.json;
    EXPECT_EQ(part->GetMaterial()->name, c.material);
    // The fixture's "Body" is turned (0, 90, 0) and scaled 2: both reset.
    EXPECT_FLOAT_EQ(part->GetNode()->GetRotation().y, 0.0f);
    EXPECT_FLOAT_EQ(part->GetNode()->GetScale().x, 1.0f);
  }
  // A material file that gives nothing changes nothing.
  MOPRA::OBJECT* object = Load(R"({"model": "static.fbx", "material": "absent.json"})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetParts()->Get(0)->GetMaterial(), nullptr);
  EXPECT_FLOAT_EQ(object->GetParts()->Get(0)->GetNode()->GetScale().x, 2.0f);
}

// A refusal must return null, leave neither a cache entry nor a registered object, and log exactly
// one message.
TEST_F(ModelDescription, RefusedDescriptionsLeaveNothing)
{
  struct
  {
    const char* what;
    const char* json;
    const char* message;
  } cases[] = {
    {"not JSON", "model: hero.fbx", "no object in the text"},
    {"unclosed JSON", "{\"model\": ", "the text ends before its object is closed"},
    {"no model or mesh", R"({"name": "x", "hitbox": 2})", "neither \"model\" nor \"mesh\""},
    {"empty", "", "\"resources/graphics/refused.mopra\": is empty"},
    {"string not closed", "{\n  \"model\": \"hero.fbx,\n  \"hitbox\": 2\n}", "invalid json: line 2: a string is not closed"},
    {"model not there", R"({"model": "missing.fbx"})", "\"resources/graphics/missing.fbx\": not found"},
    {"animation file not there", R"({"mesh": "box", "animations": [{"id": 1, "file": "gone.fbx"}]})",
     "\"resources/graphics/gone.fbx\": not found"},
    {"animation entry without a file", R"({"mesh": "box", "animations": [{"id": 1, "file": "hero.fbx"}, {"id": 2}]})",
     "\"animations\" entry 2 has no \"file\""},
    {"animation entry with an empty file", R"({"mesh": "box", "animations": [{"id": 1, "file": ""}]})",
     "\"animations\" entry 1 has no \"file\""},
    {"no animation under the id", R"({"model": "hero.fbx", "animations": [{"id": 2, "file": "static.fbx"}]})",
     "\"static.fbx\" brings no animation 2"},
    {"vector item not a number", R"({"model": "hero.fbx", "transform": {"translation": [1, "up", 3]}})",
     "\"translation\" item 1 is not a number: \"up\""},
    {"vector item out of range", R"({"mesh": "box", "transform": {"rotation": [1e99, 0, 0]}})",
     "\"rotation\" item 0 is not a number"},
    {"short vector", R"({"model": "static.fbx", "node": [{"name": "Model::Arm", "position": [1]}]})",
     "\"position\" item 1 is not a number: \"\""},
  };
  // The messages count differently: entries of "animations" from 1, items of a vector from 0, so
  // [1, "up", 3] fails at item 1. A vector that is too short fails at its first absent item, shown
  // as an empty text, and 1e99 fails because a float ends near 3.4e38.
  for (auto& c : cases)
  {
    uint32_t objects = MOPRA::OBJECT::GetRegisteredCount();
    LOGCAPTURE log;
    EXPECT_EQ(Load(c.json, "refused.mopra"), nullptr) << c.what;
    EXPECT_EQ(MOPRA::MODEL::FindCached("refused.mopra"), nullptr) << c.what;
    EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), objects) << c.what;
    // Stops the test if there is no message, as the next line reads entry 0. The capture is made
    // anew for each row, so messages of earlier rows do not count.
    ASSERT_EQ(log.GetLines().size(), 1u) << c.what;
    EXPECT_NE(log.GetLines()[0].message.find(c.message), std::string::npos) << log.GetLines()[0].message;
  }
}
} // namespace
