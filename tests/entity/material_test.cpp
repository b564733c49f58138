/*
 * Drives the texture cache through several ways of making a material, then reads back which
 * texture sits in which slot. A test sets up a TEXTUREFILES first, writes small pictures or texts
 * where it needs them, calls the cache and compares slots by pointer with what FindTexture gives
 * for a name. Because the cache is one shared instance that looks things up by name, several tests
 * check that a known name leads back to the same object. The size of a material's textures is the
 * number of slots held, not the highest slot plus one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "entity/mopramaterial.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimage.h"
#include "tests/support/logcapture.h"
#include "texturefiles.h"

// Materials made by the texture cache: descriptions in code and JSON,
// texture names, folders, layer files; and their slots and frames.

namespace
{
// Red, green, blue, alpha. The tests tell textures apart by pointer and name, so the colours
// themselves are not compared.
const uint8_t RED[4] = {255, 0, 0, 255};
const uint8_t GREEN[4] = {0, 255, 0, 255};

// The path is used as given: a bare name lands in the working folder, and tests that want the
// graphics root spell out resources/graphics/.
void WriteText(const std::string& path, const std::string& text)
{
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name such as "layers.json" has an empty parent path, so there is no folder to
  // make.
  if (!folder.empty())
    std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // cache reads it. Binary mode keeps line ends as written.
  std::ofstream(path, std::ios::binary) << text;
}

MOPRA::TEXTURECACHE* Cache()
{
  return MOPRA::TEXTURECACHE::GetInstance();
}
} // namespace

TEST(MATERIALJSON, DescriptionsFillSlotsAsTheKeysSay)
{
  TEXTUREFILES files;
  TEXTUREFILES::Write("a.png", 2, 2, RED);
  TEXTUREFILES::Write("d.png", 2, 2, GREEN);
  // A material that exists keeps its own values and slots.
  MOPRA::MATERIAL* kept = Cache()->GetMaterial("kept");
  kept->colors[1] = MOPRA::COLOR(0.5f, 0.25f, 0, 1);
  // This slot must survive the "kept" description below: slot 3 from here and slot 0 from its
  // albedo make the two textures that case expects.
  kept->SetTexture(3, Cache()->GetTexture("d.png"));
  // Albedo and diffuse both mean slot 0, and diffuse wins in either key order, so the first two
  // cases end with d.png. Without a name, or with an empty one, the whole text becomes the
  // material's name. In "odd", shininess and layers fill nothing, which leaves only slot 7.
  struct
  {
    const char* text;
    const char* name; // of the material made
    int32_t slot;     // the slot filled from the description
    const char* texture;
    size_t slots; // textures the material holds after
  } cases[] = {
      {R"({"name": "both", "albedo": "a.png", "diffuse": "d.png"})", "both", 0, "d.png", 1},
      {R"({"diffuse": "d.png", "albedo": "a.png", "name": "order"})", "order", 0, "d.png", 1},
      {R"({"normal": "a.png"})", R"({"normal": "a.png"})", 1, "a.png", 1},
      {R"({"name": "", "opacity": "a.png"})", R"({"name": "", "opacity": "a.png"})", 6, "a.png", 1},
      {R"({"name": "odd", "shininess": "d.png", "ambientocclusion": "a.png", "layers": {"albedo": "d.png"}})", "odd",
       7, "a.png", 1},
      {R"({"name": "kept", "albedo": "a.png"})", "kept", 0, "a.png", 2},
      {R"({"name": "all", "metallic": "a.png", "roughness": "a.png", "displacement": "a.png",
           "emissive": "a.png"})", "all", 5, "a.png", 4},
  };
  for (const auto& c : cases)
  {
    MOPRA::MATERIAL* material = Cache()->ParseMaterial(c.text);
    ASSERT_NE(material, nullptr) << c.text;
    EXPECT_EQ(material->name, c.name);
    // Finding the same pointer by name shows that parsing also registers the material in the
    // cache.
    EXPECT_EQ(Cache()->FindMaterial(c.name), material);
    // Counting before the lookup by slot shows that no further key made a texture: opacity alone
    // sits in slot 6 with a count of 1.
    EXPECT_EQ(material->textures.size(), c.slots) << c.text;
    EXPECT_EQ(material->textures[c.slot], Cache()->FindTexture(c.texture)) << c.text;
  }
  // The description was applied to the object that was already there, so pointers held from before
  // stay usable.
  EXPECT_EQ(Cache()->GetMaterial("kept"), kept);
  EXPECT_FLOAT_EQ(kept->colors[1].GetRed(), 0.5f);
  EXPECT_EQ(kept->textures[3], Cache()->FindTexture("d.png"));
}

TEST(MATERIALJSON, TextThatIsNoObjectMakesNoMaterial)
{
  TEXTUREFILES files;
  // Nesting past the reader's limit is refused.
  const std::string deep = "{\"albedo\": " + std::string(200, '[') + std::string(200, ']') + "}";
  // Valid JSON is not enough: an array as the outermost value is refused even though it holds a
  // proper description.
  const std::string texts[] = {"", "albedo", "[{\"albedo\": \"a.png\"}]", "   ", deep, "\xEF\xBB\xBF"};
  for (const std::string& text : texts)
  {
    // A new capture for each text, so that a line logged for an earlier text cannot satisfy the
    // check for this one.
    LOGCAPTURE log;
    EXPECT_EQ(Cache()->ParseMaterial(text), nullptr) << text;
    EXPECT_TRUE(log.Has("the text is no JSON object", "MOPRA::TEXTURECACHE::ParseMaterial")) << text;
  }
  // Objects and arrays as values name no texture.
  MOPRA::MATERIAL* material = Cache()->ParseMaterial(R"({"name": "n", "albedo": {"x": "a.png"}, "normal": [1]})");
  // The outer text is an object, so the material is made; only the values that are no strings are
  // passed over.
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(material->textures.empty());
}

TEST(MATERIAL, CreateMaterialReusesTheNameAndReplacesOnlyTheListedSlots)
{
  TEXTUREFILES files;
  TEXTUREFILES::Write("a.png", 2, 2, RED);
  TEXTUREFILES::Write("d.png", 2, 2, GREEN);
  // Slot 0 is listed twice and the later entry wins, so it ends with d.png and not a.png.
  MOPRA::MATERIAL* first = Cache()->CreateMaterial({"spr", {{0, "a.png"}, {1, "d.png"}, {0, "d.png"}}});
  EXPECT_EQ(first->textures[0], Cache()->FindTexture("d.png"));
  EXPECT_EQ(first->textures[1], Cache()->FindTexture("d.png"));
  // The name is known, so this works on the first material: slot 1 changes from d.png to a.png,
  // slot 5 is new, and slot 0, not listed, keeps d.png.
  MOPRA::MATERIAL* second = Cache()->CreateMaterial({"spr", {{1, "a.png"}, {5, "missing.png"}}});
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->textures[0], Cache()->FindTexture("d.png"));
  EXPECT_EQ(first->textures[1], Cache()->FindTexture("a.png"));
  // A texture that cannot be loaded is still put in its slot, without image.
  ASSERT_NE(first->textures[5], nullptr);
  // The image object itself exists and can be followed; a frame count of 0 is what tells that
  // nothing was loaded.
  EXPECT_EQ(first->textures[5]->image->frames.size, 0u);
  EXPECT_EQ(Cache()->FindMaterial("spr"), first);
}

TEST(MATERIAL, FindMaterialOfAnUnknownNameIsNullAndGetMakesIt)
{
  TEXTUREFILES files;
  // Must come before GetMaterial, which makes the material; a lookup alone leaves the cache
  // without it.
  EXPECT_EQ(Cache()->FindMaterial("new"), nullptr);
  MOPRA::MATERIAL* made = Cache()->GetMaterial("new");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "new");
  EXPECT_EQ(Cache()->FindMaterial("new"), made);
  // The defaults.
  EXPECT_FLOAT_EQ(made->value, 0.05f);
  EXPECT_FLOAT_EQ(made->factors[6], 1.0f);
  EXPECT_FLOAT_EQ(made->emissiveFactors[0], 1.0f);
  EXPECT_FLOAT_EQ(made->colors[1].GetRed(), 0.0f);
  EXPECT_FLOAT_EQ(made->colors[1].GetAlpha(), 1.0f);
  EXPECT_EQ(made->number, 0);
}

TEST(MATERIAL, LoadMaterialReadsADescriptionOnlyBelowTheGraphicsRoot)
{
  TEXTUREFILES files;
  TEXTUREFILES::Write("bullet2.png", 2, 2, RED);
  TEXTUREFILES::Write("a.png", 2, 2, GREEN);
  // The line break and blanks before the brace must not keep the text from being taken as a
  // description.
  WriteText("resources/graphics/glow.json", "\n  {\"name\": \"glow\", \"albedo\": \"a.png\"}");
  WriteText("resources/graphics/notes.txt", "plain words");
  // A description beside the working folder is not the one read.
  WriteText("cwd.json", R"({"name": "wrong", "albedo": "a.png"})");
  // Only glow.json is read as a description, so its material is called "glow" after the text. The
  // other names go the texture way: material and texture in slot 0 both take the name asked for,
  // even for a text file or a file that does not exist.
  struct
  {
    const char* name;
    const char* material;
    const char* slot0; // texture name in slot 0
  } cases[] = {
      {"bullet2.png", "bullet2.png", "bullet2.png"},
      {"glow.json", "glow", "a.png"},
      {"notes.txt", "notes.txt", "notes.txt"},
      {"cwd.json", "cwd.json", "cwd.json"},
      {"nothing.png", "nothing.png", "nothing.png"},
  };
  for (const auto& c : cases)
  {
    MOPRA::MATERIAL* material = Cache()->LoadMaterial(c.name);
    ASSERT_NE(material, nullptr) << c.name;
    EXPECT_EQ(material->name, c.material);
    EXPECT_EQ(material->textures.size(), 1u) << c.name;
    EXPECT_EQ(material->textures[0], Cache()->FindTexture(c.slot0)) << c.name;
    // The texture branch renames the texture to the name loaded.
    if (material->name == c.name)
    {
      // Skipped for glow.json, whose material name differs from the name loaded.
      EXPECT_EQ(material->textures[0]->name, c.slot0);
    }
  }
  // Had cwd.json been read from the working folder, its description would have made this material.
  EXPECT_EQ(Cache()->FindMaterial("wrong"), nullptr);
  ASSERT_NE(Cache()->FindTexture("bullet2.png")->image, nullptr);
  // The width of the picture written above, so the file was really loaded and not just named.
  EXPECT_EQ(Cache()->FindTexture("bullet2.png")->image->width, 2);
  // A second load of a picture puts the same texture in the next slot.
  MOPRA::MATERIAL* again = Cache()->LoadMaterial("bullet2.png");
  // The name finds the material from the loop, whose slot 0 is taken, so the texture goes to slot
  // 1.
  EXPECT_EQ(again->textures[1], again->textures[0]);
}

TEST(MATERIAL, LoadMaterialFileOfABrokenDescriptionIsNullWithOneLine)
{
  TEXTUREFILES files;
  WriteText("resources/graphics/broken.json", "{\"name\": " + std::string(200, '[') + std::string(200, ']') + "}");
  LOGCAPTURE log;
  EXPECT_EQ(Cache()->LoadMaterialFile("broken.json"), nullptr);
  EXPECT_TRUE(log.Has("\"broken.json\": no JSON material description", "MOPRA::TEXTURECACHE::LoadMaterialFile"));
  log.Clear();
  EXPECT_EQ(Cache()->LoadMaterialFile("absent.json"), nullptr);
  // A file that is absent and one that cannot be parsed give the same wording; the quoted name
  // tells which file it was.
  EXPECT_TRUE(log.Has("\"absent.json\": no JSON material description"));
}

// In "rock", five names carry a marker and fill slots 0, 1, 3, 4 and 7, while readme.png has none
// and is left out. In "plain", seven slots are filled by fixed names, although only albedo.png was
// written.
TEST(MATERIAL, FoldersGiveSlotsByMarkersOrByFixedNames)
{
  TEXTUREFILES files;
  std::filesystem::create_directories("resources/graphics/rock");
  for (const char* name : {"rock/rock_albedo.png", "rock/rock_normal.png", "rock/rock_ao.png",
                           "rock/rock_height.png", "rock/rock_roughness.png", "rock/readme.png"})
    TEXTUREFILES::Write(name, 2, 2, RED);
  MOPRA::MATERIAL* rock = Cache()->LoadMaterialFolder("rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->name, "rock");
  const std::pair<int32_t, const char*> marked[] = {
      {0, "rock/rock_albedo.png"}, {1, "rock/rock_normal.png"}, {3, "rock/rock_roughness.png"},
      {4, "rock/rock_height.png"}, {7, "rock/rock_ao.png"}};
  EXPECT_EQ(rock->textures.size(), 5u);
  for (const auto& entry : marked)
  {
    ASSERT_NE(rock->textures[entry.first], nullptr) << entry.second;
    EXPECT_EQ(rock->textures[entry.first]->name, entry.second);
    EXPECT_NE(rock->textures[entry.first]->image, nullptr);
  }
  std::filesystem::create_directories("resources/graphics/plain");
  TEXTUREFILES::Write("plain/albedo.png", 2, 2, GREEN);
  MOPRA::MATERIAL* plain = Cache()->LoadMaterialFolder("plain");
  EXPECT_EQ(plain->textures.size(), 7u);
  EXPECT_EQ(plain->textures[0], Cache()->FindTexture("plain/albedo.png"));
  EXPECT_EQ(plain->textures[5], Cache()->FindTexture("plain/emissive.png"));
  // No emissive.png was written, so the slot holds a texture whose image has no frames.
  EXPECT_EQ(plain->textures[5]->image->frames.size, 0u);
}

TEST(MATERIAL, LayerFilesNameTheirLayers)
{
  TEXTUREFILES files;
  TEXTUREFILES::Write("a.png", 2, 2, RED);
  // Written to the working folder, where LoadMaterialLayers finds it by the bare name, whereas
  // LoadMaterial looks below resources/graphics.
  WriteText("layers.json", R"({"name": "layered", "layers": {"albedo": "a.png", "ao": "a.png"}})");
  MOPRA::MATERIAL* material = Cache()->LoadMaterialLayers("layers.json");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name, "layered");
  // Two layers are named, yet seven slots are held: a layer the file leaves out still gets a
  // texture.
  EXPECT_EQ(material->textures.size(), 7u);
  EXPECT_EQ(material->textures[0], Cache()->FindTexture("a.png"));
  EXPECT_EQ(material->textures[7], Cache()->FindTexture("a.png"));
  EXPECT_EQ(material->textures[1], Cache()->FindTexture(""));
  LOGCAPTURE log;
  EXPECT_EQ(Cache()->LoadMaterialLayers("no-such-layers.json"), nullptr);
}

TEST(MATERIAL, NamesAndCubesGoIntoTheNextSlots)
{
  TEXTUREFILES files;
  TEXTUREFILES::Write("a.png", 2, 2, RED);
  MOPRA::MATERIAL* listed = Cache()->CreateMaterialFromNames("listed", {"a.png", "rgba(0,0,1,1)"});
  ASSERT_EQ(listed->textures.size(), 2u);
  // This call puts the graphics root before the name, and the texture is registered under that
  // longer name.
  EXPECT_EQ(listed->textures[0]->name, "resources/graphics/a.png");
  EXPECT_EQ(Cache()->FindTexture("resources/graphics/a.png"), listed->textures[0]);
  // A colour in place of a file name gives a made picture, 512 wide, with no file behind it.
  EXPECT_EQ(listed->textures[1]->image->width, 512);
  // The same picture serves for the six faces; they become six frames of one texture, so the cube
  // takes a single slot.
  std::vector<std::string> faces(6, "a.png");
  MOPRA::MATERIAL* cube = Cache()->CreateCubeMaterial("sky", faces);
  ASSERT_EQ(cube->textures.size(), 1u);
  EXPECT_EQ(cube->textures[0]->kind, MOPRA::TEXTURE_KIND_CUBEMAP);
  EXPECT_EQ(cube->textures[0]->image->frames.size, 6u);
  cube->AddTextureByName("a.png");
  // Slot 0 holds the cube, so the picture goes to slot 1. It is found under the bare name here,
  // unlike in CreateMaterialFromNames.
  EXPECT_EQ(cube->textures[1], Cache()->FindTexture("a.png"));
}

// Fractions are cut towards zero: -1.5 gives -1, where rounding down would give -2. NaN gives 0,
// and values beyond 32 bits stop at the limits. A plain cast of those to an integer is undefined
// in C++, so they need handling before it.
TEST(MATERIAL, SetFrameTruncatesIntoEveryTexture)
{
  TEXTUREFILES files;
  MOPRA::MATERIAL* material = Cache()->CreateMaterial({"frames", {{0, "rgba(1,0,0,1)"}, {3, "rgba(0,1,0,1)"}}});
  // A slot given no texture, between calls that go through the slots: SetFrame has to get past it.
  material->SetTexture(5, nullptr);
  const std::pair<float, float> cases[] = {
      {53.9f, 53.0f}, {-1.5f, -1.0f}, {NAN, 0.0f}, {1e20f, 2147483647.0f}, {-1e20f, -2147483648.0f}};
  for (const auto& c : cases)
  {
    material->SetFrame(c.first);
    EXPECT_FLOAT_EQ(material->textures[0]->frameValue, c.second) << c.first;
    EXPECT_FLOAT_EQ(material->textures[3]->frameValue, c.second) << c.first;
  }
}
