/*
 * Tests how a JSON scene description becomes a scene. Most tests write a text to disk, load it by
 * file name into a scene local to the test, then check its lights, cameras or objects, and
 * sometimes the captured log. The last test reads a description directly, with no scene or file,
 * to pin down how single values are parsed. The current camera and the object, entity and node
 * registries outlive a test's scene, so the fixture empties them after each test.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/moprascenedescription.h"
#include "tests/entity/modelfiles.h"
#include "tests/entity/texturefiles.h"
#include "tests/support/logcapture.h"

namespace
{
class SceneJSON : public ::testing::Test
{
protected:
  // Runs after the test body, so its local scenes are already destroyed when the shared state is
  // cleared.
  void TearDown() override
  {
    MOPRA::CAMERA::SetCurrent(nullptr);
    MOPRA::OBJECT::DeleteAll();
    MOPRA::ENTITY::DeleteAll();
    MOPRA::NODE::DeleteAll();
  }
  // The description written below the graphics root, then loaded.
  static bool Load(MOPRA::SCENE& scene, const std::string& text)
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it. The stream creates no directories: resources/graphics has to exist already.
    std::ofstream("resources/graphics/test.moprascene") << text;
    return scene.Load("test.moprascene");
  }
  TEXTUREFILES files;
};
} // namespace

TEST_F(SceneJSON, LightsAreNumberedByTheirPositionInTheList)
{
  struct CASE
  {
    const char* text;
    // Only the first count entries are compared.
    int types[4];
    int count;
    float attenuation[3]; // of the last light
  };
  // "sun" and "directional" give type 0, "point" and "omni" 1, "spot" 2; an unknown or missing
  // type gives 1. A lone attenuation number fills the first term and leaves the others 0, as a
  // short list does, while no attenuation at all gives 1, 0, 0.
  const CASE cases[] = {
    {R"({"lights": [{"type": "sun"}, {"type": "point"}, {"type": "spot"}]})", {0, 1, 2}, 3, {1, 0, 0}},
    {R"({"lights": [{"type": "directional"}, {"type": "omni", "attenuation": 0.5}]})", {0, 1}, 2, {0.5f, 0, 0}},
    {R"({"lights": [{"type": "lamp", "attenuation": [1, 0.09, 0.032]}]})", {1}, 1, {1, 0.09f, 0.032f}},
    {R"({"lights": [{"attenuation": [2]}]})", {1}, 1, {2, 0, 0}},
    {R"({"lights": []})", {}, 0, {}},
  };
  for (const CASE& k : cases)
  {
    MOPRA::SCENE scene;
    // Present before the load to show that a list replaces the scene's lights: the sizes below
    // would be one higher if it stayed.
    scene.AddLight(new MOPRA::LIGHT(MOPRA::LIGHT::DIRECTIONAL));
    ASSERT_TRUE(Load(scene, k.text)) << k.text;
    ASSERT_EQ(scene.GetLights()->size, (uint32_t)k.count) << k.text;
    for (int i = 0; i < k.count; i++)
    {
      MOPRA::LIGHT* light = scene.GetLights()->data[i];
      EXPECT_EQ(light->GetType(), k.types[i]) << k.text;
      EXPECT_EQ(light->GetIndex(), i) << k.text;
    }
    // With no lights there is no last one, and the index below would be -1.
    if (!k.count)
      continue;
    const float* attenuation = scene.GetLights()->data[k.count - 1]->GetAttenuation();
    for (int i = 0; i < 3; i++)
      EXPECT_FLOAT_EQ(attenuation[i], k.attenuation[i]) << k.text;
  }
}

TEST_F(SceneJSON, PointAndSpotLightsPastTheFourthAreSkipped)
{
  MOPRA::SCENE scene;
  LOGCAPTURE log;
  // The limit goes by position in the list, not by how many of a type came before: the spot at
  // position 6 is only the second spot, yet it is skipped. The sun at position 5 is kept.
  ASSERT_TRUE(Load(scene, R"({"lights": [{"type": "spot"}, {"type": "point"}, {"type": "point"}, {"type": "point"},
                                        {"type": "point"}, {"type": "sun"}, {"type": "spot"}]})"));
  ASSERT_EQ(scene.GetLights()->size, 5u);
  EXPECT_EQ(scene.GetLights()->data[4]->GetType(), MOPRA::LIGHT::DIRECTIONAL);
  // A skipped entry still uses up its number, so the fifth light kept has index 5 and not 4.
  EXPECT_EQ(scene.GetLights()->data[4]->GetIndex(), 5);
  EXPECT_EQ(log.GetLines().size(), 2u);
  EXPECT_TRUE(log.Has("light 4: index past the 4 entries of its type, skipped", "MOPRA::SCENE::Load"));
}

TEST_F(SceneJSON, CamerasAttachAndDefaults)
{
  MOPRA::SCENE scene;
  MOPRA::CAMERA* before = new MOPRA::CAMERA();
  // Replaced by the load, which leaves only the two described cameras in the list.
  scene.AddCamera(before);
  ASSERT_TRUE(Load(scene, R"({"cameras": [{"name": "eye", "position": [1, 2, 3], "set": [10, -20, 5]}, {}],
      "lights": [{"type": "spot", "attach": "eye", "position": [4, 5, 6]}, {"attach": "nobody"}]})"));
  ASSERT_EQ(scene.GetCameras()->size, 2u);
  MOPRA::CAMERA* eye = scene.GetCameras()->data[0];
  // The first camera described becomes current, both for the scene and globally.
  EXPECT_EQ(scene.GetCurrentCamera(), eye);
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), eye);
  EXPECT_EQ(eye->GetName(), "eye");
  EXPECT_FLOAT_EQ(eye->GetAngles().x, 10);
  EXPECT_FLOAT_EQ(eye->GetAngles().y, -20);
  MOPRA::CAMERA* plain = scene.GetCameras()->data[1];
  EXPECT_FLOAT_EQ(plain->GetPosition().z, 6);
  EXPECT_FLOAT_EQ(plain->GetAngles().x, -90);
  EXPECT_EQ(plain->GetMode(), (int)MOPRA::CAMERA::FREE);
  // The attached light moved the camera's node; the other keeps its own.
  MOPRA::LIGHT* spot = scene.GetLights()->data[0];
  // Attaching shares the camera's node, so the light's position [4, 5, 6] overwrites the camera's
  // [1, 2, 3] and y reads 5. An unknown name leaves the light with a node of its own.
  EXPECT_EQ(spot->GetNode(), eye->GetNode());
  EXPECT_FLOAT_EQ(eye->GetNode()->GetPosition().y, 5);
  EXPECT_NE(scene.GetLights()->data[1]->GetNode(), eye->GetNode());
  EXPECT_NE(scene.GetLights()->data[1]->GetNode(), nullptr);

  // An empty camera list keeps the current cameras (the old ones stay the
  // scene's and go with it).
  ASSERT_TRUE(Load(scene, R"({"cameras": []})"));
  EXPECT_EQ(scene.GetCameras()->size, 0u);
  EXPECT_EQ(scene.GetCurrentCamera(), eye);
  EXPECT_EQ(MOPRA::CAMERA::GetCurrent(), eye);
  EXPECT_EQ(eye->GetName(), "eye");
}

TEST_F(SceneJSON, EntitiesFromMeshesArePlacedAndNamed)
{
  MOPRA::SCENE scene;
  ASSERT_TRUE(Load(scene, R"({"physics": {"gravity": 9.8}, "entities": [
      {"mesh": "cube", "name": "box", "position": [1, 2, 3], "scale": [2, 2, 2], "physics": "yes"},
      {"mesh": "teapot", "name": "nothing"},
      {"mesh": "sphere", "model": "missing.fbx", "name": "ball", "rotation": [0, 90, 0]},
      {"model": "missing.fbx", "name": "lost"}]})"));
  // Four entries give three objects. An unknown mesh name still makes an object, whose part has no
  // mesh, and a missing model does not cost "ball" its sphere; "lost" has neither mesh nor model
  // to show.
  ASSERT_EQ(scene.GetObjects()->size, 3u);
  MOPRA::OBJECT* box = scene.FindObject("box");
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->GetRootNode()->GetPosition().z, 3);
  ASSERT_EQ(box->GetParts()->size, 1u);
  MOPRA::ENTITY* part = box->GetParts()->data[0];
  EXPECT_NE(part->GetMesh(), nullptr);
  EXPECT_EQ(part->GetNode()->GetParent(), box->GetRootNode());
  EXPECT_EQ(scene.FindObject("nothing")->GetParts()->data[0]->GetMesh(), nullptr);
  EXPECT_NE(scene.FindObject("ball"), nullptr);
  EXPECT_EQ(scene.FindObject("lost"), nullptr);
}

TEST_F(SceneJSON, ModelsComeFromTheModelCache)
{
  MODELFILES::WriteResource("quad.fbx", MODELFILES::ReadFixture("quad.fbx"));
  MOPRA::SCENE scene;
  ASSERT_TRUE(Load(scene, R"({"entities": [{"model": "quad.fbx", "name": "tile", "position": [0, 1, 0]},
                                          {"mesh": "plane", "model": "quad.fbx", "name": "both"}]})"));
  // An entry with both a mesh and a model makes two objects, so two entries give three; the name
  // goes to the model's.
  ASSERT_EQ(scene.GetObjects()->size, 3u);
  MOPRA::OBJECT* tile = scene.FindObject("tile");
  MOPRA::OBJECT* both = scene.FindObject("both");
  ASSERT_TRUE(tile && both);
  EXPECT_NE(tile, both);
  EXPECT_FLOAT_EQ(tile->GetRootNode()->GetPosition().y, 1);
  EXPECT_GT(tile->GetParts()->size, 0u);
  // The plane's object came first and keeps no name.
  EXPECT_EQ(scene.GetObjects()->data[1]->GetName(), "");
  EXPECT_EQ(scene.GetObjects()->data[2], both);
  // Deleted while the scene still lists them: an object that goes takes itself out of the scenes
  // holding it.
  delete tile;
  delete both;
  MODELFILES::DeleteLoaded();
}

TEST_F(SceneJSON, UnreadableDescriptionsAnswerFalseAndChangeNothing)
{
  // Besides malformed text, well-formed JSON is refused too, for numbers of too great a magnitude
  // or too long a postproduction list.
  const char* const texts[] = {
    "", "[1, 2]", "{\"cameras\": [", "not json",
    R"({"cameras": [{"position": [1e20, 0, 0]}]})",
    R"({"lights": [{"attenuation": -1e30}]})",
    R"({"postproduction": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]})",
  };
  for (const char* text : texts)
  {
    MOPRA::SCENE scene;
    MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::DIRECTIONAL);
    // Must survive each failed load as the same pointer, which shows that a description is checked
    // in full before the scene is touched.
    scene.AddLight(light);
    LOGCAPTURE log;
    EXPECT_FALSE(Load(scene, text)) << text;
    size_t ours = 0;
    // Adds 1 for each line that Load itself logs naming the file, so lines from other sources do
    // not upset the count.
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      ours += line.source == "MOPRA::SCENE::Load" && line.message.find("test.moprascene") != std::string::npos;
    EXPECT_EQ(ours, 1u) << text;
    ASSERT_EQ(scene.GetLights()->size, 1u) << text;
    EXPECT_EQ(scene.GetLights()->data[0], light);
  }
  MOPRA::SCENE scene;
  LOGCAPTURE log;
  EXPECT_FALSE(scene.Load("absent.moprascene"));
  EXPECT_TRUE(log.Has("\"resources/graphics/absent.moprascene\": cannot be read or is empty", "MOPRA::SCENE::Load"));
}

TEST(SceneDescription, NumbersVectorsAndPresence)
{
  MOPRA::SCENEDESCRIPTION description;
  std::string failure;
  ASSERT_TRUE(description.Read(R"({"environment": {"texture": "sky.hdr"}, "cameras": "no",
      "entities": [{"mesh": "", "position": [1], "rotation": "yes", "name": false}],
      "lights": [{"cut": [12.5, 17.5], "diffuse": [1, 0.5, "x"]}]})", failure)) << failure;
  EXPECT_TRUE(description.environment.present);
  EXPECT_EQ(description.environment.text, "sky.hdr");
  // A string where a list belongs counts as no list at all, and the read still succeeds.
  EXPECT_FALSE(description.hasCameras);
  ASSERT_EQ(description.entities.size(), 1u);
  const MOPRA::SCENEDESCRIPTION::ENTITY& entity = description.entities[0];
  EXPECT_FALSE(entity.mesh.present);
  // A value that is not a string leaves a text field absent.
  EXPECT_FALSE(entity.name.present);
  EXPECT_TRUE(entity.position.present);
  EXPECT_FLOAT_EQ(entity.position.v[0], 1);
  EXPECT_FLOAT_EQ(entity.position.v[1], 0);
  // Vectors differ from texts here: a value of the wrong kind still counts as present. Elements
  // missing or not numeric read as 0, as in [1] and the "x" of diffuse.
  EXPECT_TRUE(entity.rotation.present);
  const MOPRA::SCENEDESCRIPTION::LIGHT& light = description.lights[0];
  EXPECT_FLOAT_EQ(light.cut.v[1], 17.5f);
  EXPECT_FLOAT_EQ(light.diffuse.v[2], 0);
  EXPECT_FALSE(light.attenuation.present);
}
