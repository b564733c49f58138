// Materials, textures and the pictures of videos read by the FBX model
// reader, over small files written here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "images/base64.h"
#include "images/grpimage.h"
#include "images/grpimagestb.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "tests/import/elementmaterials.h"
#include "tests/import/fbxmodeltext.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

using FBXMODELTEXT::LOAD;
using FBXMODELTEXT::Scene;

namespace
{
// Writes small FBX texts, loads them through LOAD or the GRPMODEL front end, and checks what
// arrives in the material library. MODEL and ONROOT put one model, 100, under the root; tests
// append materials, textures and videos and join them by id with C lines, "OO" between objects and
// "OP" onto a named property. The library is one shared instance that keeps its contents between
// loads. The IMPORTFOLDER of a test, or of a loop row, deletes it when it goes out of scope, so a
// later one starts empty.
const std::string MODEL = "  Model: 100, \"Model::Box\", \"Null\" {\n  }\n";
const std::string ONROOT = "  C: \"OO\",100,0\n";

// The bytes of a PNG file of w x h pixels of one colour.
std::string PngOf(IMPORTFOLDER& folder, const std::string& name, int w, int h, const uint8_t (&rgb)[3])
{
  std::vector<uint8_t> pixels;
  // Three bytes a pixel, without padding between rows: a 2 x 2 picture makes 12 bytes.
  for (int k = 0; k < w * h; k++)
    pixels.insert(pixels.end(), rgb, rgb + 3);
  std::string path = folder.GetGraphics() + name;
  // The PNG stays in the graphics folder after its bytes are returned. Some callers want just that
  // file, others just the bytes, and these must use a name the load does not ask for, or remove
  // the file.
  EXPECT_TRUE(GRPIMAGESTB::WritePNGFile(path.c_str(), w, h, 3, pixels.data()));
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Base64Of(const std::string& bytes)
{
  return Base64Encode((const uint8_t*)bytes.data(), bytes.size());
}

void ExpectColor(const uint8_t* pixel, const uint8_t (&rgb)[3], const std::string& what)
{
  // ASSERT leaves this helper, not the test that called it, so a missing picture is reported once
  // and its channels are not read.
  ASSERT_NE(pixel, nullptr) << what;
  for (int c = 0; c < 3; c++)
    EXPECT_EQ(pixel[c], rgb[c]) << what << " channel " << c;
}

GRPMATERIAL* Material(const char16_t* name)
{
  return GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name);
}

// A texture object whose picture is file, and the material it is linked
// to with property.
std::string Texture(int64_t id, const std::string& file)
{
  // The file name goes in as given, with no escaping: "C:\\maps\\a.png" in the source reaches the
  // FBX text with single backslashes. The object's name is made from the id, so 600 is
  // "Texture::T600".
  return "  Texture: " + std::to_string(id) + ", \"Texture::T" + std::to_string(id) +
         "\", \"\" {\n    Type: \"TextureVideoClip\"\n    RelativeFilename: \"" + file + "\"\n  }\n";
}
} // namespace

TEST(GRPMODELFBXMATERIALS, PropertiesOfMaterials)
{
  IMPORTFOLDER folder;
  // One material a row, so that aliases ("Ambient", "AmbientColor") show
  // each on its own.
  const struct
  {
    const char* property;
    // A row sets one of number and color and leaves the other null; the check below picks its
    // branch by that. A number row uses expected[0] alone.
    float (GRPMATERIALATTRIBUTES::*number)() const;
    GRPCOLOR* (GRPMATERIALATTRIBUTES::*color)();
    float expected[3];
  } rows[] = {
      {"\"EmissiveFactor\", \"Number\", \"\", \"A\",0.25", &GRPMATERIALATTRIBUTES::GetEmissiveFactor, nullptr, {0.25f}},
      {"\"AmbientColor\", \"Color\", \"\", \"A\",0.1,0.2,0.3", nullptr, &GRPMATERIALATTRIBUTES::GetAmbientColor,
       {0.1f, 0.2f, 0.3f}},
      {"\"Ambient\", \"Vector3D\", \"Vector\", \"\",0.3,0.2,0.1", nullptr, &GRPMATERIALATTRIBUTES::GetAmbientColor,
       {0.3f, 0.2f, 0.1f}},
      {"\"DiffuseColor\", \"Color\", \"\", \"A\",1,0.5,0", nullptr, &GRPMATERIALATTRIBUTES::GetDiffuseColor,
       {1.0f, 0.5f, 0.0f}},
      {"\"Diffuse\", \"Vector3D\", \"Vector\", \"\",0,0.5,1", nullptr, &GRPMATERIALATTRIBUTES::GetDiffuseColor,
       {0.0f, 0.5f, 1.0f}},
      {"\"Bumpfactor\", \"double\", \"Number\", \"\",0.75", &GRPMATERIALATTRIBUTES::GetBumpFactor, nullptr, {0.75f}},
      {"\"TransparentColor\", \"Color\", \"\", \"A\",0.4,0.5,0.6", nullptr,
       &GRPMATERIALATTRIBUTES::GetTransparentColor, {0.4f, 0.5f, 0.6f}},
      {"\"SpecularColor\", \"Color\", \"\", \"A\",0.7,0.8,0.9", nullptr, &GRPMATERIALATTRIBUTES::GetSpecularColor,
       {0.7f, 0.8f, 0.9f}},
      {"\"SpecularFactor\", \"Number\", \"\", \"A\",.5", &GRPMATERIALATTRIBUTES::GetSpecularFactor, nullptr, {0.5f}},
      {"\"ShininessExponent\", \"Number\", \"\", \"A\",2E1", &GRPMATERIALATTRIBUTES::GetShininessExponent, nullptr,
       {20.0f}},
      {"\"Emissive\", \"Vector3D\", \"Vector\", \"\",0.2,0.4,0.6", nullptr, &GRPMATERIALATTRIBUTES::GetEmissiveColor,
       {0.2f, 0.4f, 0.6f}},
      {"\"Shininess\", \"double\", \"Number\", \"\",1.5e+1", &GRPMATERIALATTRIBUTES::GetShininess, nullptr, {15.0f}},
      {"\"Opacity\", \"double\", \"Number\", \"\",0.125", &GRPMATERIALATTRIBUTES::GetOpacity, nullptr, {0.125f}},
      {"\"Reflectivity\", \"double\", \"Number\", \"\",0.0625", &GRPMATERIALATTRIBUTES::GetReflectivity, nullptr,
       {0.0625f}},
  };
  std::string objects = MODEL, links = ONROOT;
  for (size_t k = 0; k < std::size(rows); k++)
  {
    // Row k becomes material 500 + k, named "Material::Row" and k, so the last of the 14 rows is
    // 513, "Material::Row13".
    std::string id = std::to_string(500 + k);
    // Each material also carries a "Specular" vector of 9,9,9 ahead of its own property. No row
    // expects these values, so they must not show up in what a row reads back.
    objects += "  Material: " + id + ", \"Material::Row" + std::to_string(k) +
               "\", \"\" {\n    Version: 102\n    ShadingModel: \"lambert\"\n    MultiLayer: 0\n"
               "    Properties70:  {\n      P: \"Specular\", \"Vector3D\", \"Vector\", \"\",9,9,9\n      P: " +
               rows[k].property + "\n    }\n  }\n";
    // All rows are linked to the one model 100, in row order, which is what the last check of the
    // test depends on.
    links += "  C: \"OP\"," + id + ",100, \"DiffuseColor\"\n";
  }
  LOAD load(Scene(objects, links));
  ASSERT_NE(load.result, nullptr);
  for (size_t k = 0; k < std::size(rows); k++)
  {
    GRPSTRING name("Material::Row");
    name.Add(GRPSTRING(std::to_string(k).c_str()));
    GRPMATERIAL* material = Material(name.Get());
    ASSERT_NE(material, nullptr) << rows[k].property;
    EXPECT_EQ(material->GetID(), (int64_t)(500 + k));
    EXPECT_TRUE(*material->GetShadingModel() == u"lambert");
    GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
    auto number = rows[k].number;
    auto read = rows[k].color;
    if (number)
    {
      float value = (attributes->*number)();
      // The rows also cover ways of writing a number: ".5" must read as 0.5, "2E1" as 20 and
      // "1.5e+1" as 15.
      EXPECT_FLOAT_EQ(value, rows[k].expected[0]) << rows[k].property;
    }
    else
    {
      GRPCOLOR* color = (attributes->*read)();
      EXPECT_NEAR(color->GetRed(), rows[k].expected[0], 1e-6) << rows[k].property;
      EXPECT_NEAR(color->GetGreen(), rows[k].expected[1], 1e-6) << rows[k].property;
      EXPECT_NEAR(color->GetBlue(), rows[k].expected[2], 1e-6) << rows[k].property;
      // The file gives three components, so the alpha of 1 does not come from it.
      EXPECT_EQ(color->GetAlpha(), 1.0f);
    }
  }
  // The last material linked to a property of the model is its material.
  EXPECT_EQ(load.object->GetNode(u"Model::Box")->GetMaterial(), Material(u"Material::Row13"));
}

TEST(GRPMODELFBXMATERIALS, MaterialsAreSharedByNameAndLinkedOnce)
{
  IMPORTFOLDER folder;
  // The same scene with a diffuse colour of choice. Both models get 500 and then 501 as objects;
  // model 101 alone gets 501 once more, as a property with an empty name.
  auto file = [](const char* diffuse)
  {
    return Scene(MODEL + "  Model: 101, \"Model::Other\", \"Null\" {\n  }\n"
                         "  Material: 500, \"Material::Shared\", \"\" {\n    Properties70:  {\n"
                         "      P: \"DiffuseColor\", \"Color\", \"\", \"A\"," +
                     std::string(diffuse) +
                     "\n    }\n  }\n"
                     "  Material: 501, \"Material::Second\", \"\" {\n  }\n",
                 ONROOT + "  C: \"OO\",101,0\n  C: \"OO\",500,100\n  C: \"OO\",501,100\n"
                          "  C: \"OO\",500,101\n  C: \"OO\",501,101\n  C: \"OP\",501,101, \"\"\n");
  };
  // Red first and blue in the second load, so the colour found at the end tells which file was
  // read into the material.
  LOAD first(file("1,0,0"));
  ASSERT_NE(first.result, nullptr);
  GRPMATERIAL* shared = Material(u"Material::Shared");
  ASSERT_NE(shared, nullptr);
  // A second material is ignored among the objects, applied as a property.
  EXPECT_EQ(first.object->GetNode(u"Model::Box")->GetMaterial(), shared);
  EXPECT_EQ(first.object->GetNode(u"Model::Other")->GetMaterial(), Material(u"Material::Second"));

  // The second file's material of the same name is the first one, its
  // properties not read again.
  LOAD second(file("0,0,1"));
  ASSERT_NE(second.result, nullptr);
  EXPECT_EQ(second.object->GetNode(u"Model::Box")->GetMaterial(), shared);
  // Still red 1 and blue 0 after a file that says 0,0,1: a name already in the library wins over
  // the new file's values.
  EXPECT_EQ(shared->GetAttributes()->GetDiffuseColor()->GetRed(), 1.0f);
  EXPECT_EQ(shared->GetAttributes()->GetDiffuseColor()->GetBlue(), 0.0f);
}

TEST(GRPMODELFBXMATERIALS, TextureLayersByPropertyName)
{
  IMPORTFOLDER folder;
  const struct
  {
    const char* property;
    // The number is the layer type expected on both the material and the texture. With -1 the test
    // asks that the material does not list the texture, whether or not the library has it.
    int layer; // -1: not added
  } rows[] = {
      {"DiffuseColor", 0}, {"3dsMax|main|base_color_map", 0}, {"3dsMax|Parameters|base_color_map", 0},
      {"SpecularFactor", 1}, {"NormalMap", 2}, {"TransparentColor", 4}, {"Bump", 5}, {"ReflectionColor", 6},
      {"EmissiveColor", 10}, {"SpecularColor", -1}, {"ShininessExponent", -1}, {"Unknown", -1},
  };
  std::string objects = MODEL + "  Material: 500, \"Material::Layered\", \"\" {\n  }\n";
  std::string links = ONROOT + "  C: \"OO\",500,100\n";
  for (size_t k = 0; k < std::size(rows); k++)
  {
    // Each row needs a picture name of its own, because textures naming the same file are one
    // object. Row 3 is texture 600 + 3 with "C:\maps\layer3.png", found below as "layer3.png".
    int64_t id = 600 + (int64_t)k;
    objects += Texture(id, "C:\\maps\\layer" + std::to_string(k) + ".png");
    links += "  C: \"OP\"," + std::to_string(id) + ",500, \"" + rows[k].property + "\"\n";
  }
  LOAD load(Scene(objects, links));
  ASSERT_NE(load.result, nullptr);
  GRPMATERIAL* material = Material(u"Material::Layered");
  ASSERT_NE(material, nullptr);
  for (size_t k = 0; k < std::size(rows); k++)
  {
    GRPSTRING file("layer");
    file.Add(GRPSTRING((std::to_string(k) + ".png").c_str()));
    GRPTEXTURE* texture = GRPMATERIALLIBRARY::GetInstance()->FindTexture(file.Get());
    int at = material->GetLayerTextures()->Find(texture);
    if (rows[k].layer < 0)
    {
      EXPECT_LT(at, 0) << rows[k].property;
      continue;
    }
    ASSERT_NE(texture, nullptr) << rows[k].property;
    ASSERT_GE(at, 0) << rows[k].property;
    // Layer types and layer textures are parallel arrays, so the index found in one is used in the
    // other.
    EXPECT_EQ(material->GetLayerTypes()->data[at], (unsigned)rows[k].layer) << rows[k].property;
    EXPECT_EQ(texture->GetLayerType(), (unsigned)rows[k].layer) << rows[k].property;
  }
}

TEST(GRPMODELFBXMATERIALS, TexturesAreSharedByTheirPictureFile)
{
  IMPORTFOLDER folder;
  // Two objects naming wood.png through different folders, written with
  // backslashes, and a texture that names no picture.
  LOAD load(Scene(MODEL + "  Material: 500, \"Material::Wood\", \"\" {\n  }\n" + Texture(600, "textures\\wood.png") +
                      Texture(601, "C:\\other\\wood.png") + "  Texture: 602, \"Texture::None\", \"\" {\n  }\n",
                  ONROOT + "  C: \"OO\",500,100\n  C: \"OP\",600,500, \"DiffuseColor\"\n"
                           "  C: \"OP\",601,500, \"Bump\"\n  C: \"OP\",602,500, \"NormalMap\"\n"));
  ASSERT_NE(load.result, nullptr);
  GRPMATERIAL* material = Material(u"Material::Wood");
  // The key is the file name without its folders, which is why "textures\wood.png" and
  // "C:\other\wood.png" meet in one texture.
  GRPTEXTURE* wood = GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"wood.png");
  ASSERT_NE(wood, nullptr);
  // Three textures are linked but two layers are expected: 600 and 601 each add a layer with the
  // same texture, and 602, without a picture, adds none.
  ASSERT_EQ(material->GetLayerTextures()->size, 2u);
  EXPECT_EQ(material->GetLayerTextures()->data[0], wood);
  EXPECT_EQ(material->GetLayerTextures()->data[1], wood);
  // No video came: the texture stays empty.
  EXPECT_EQ(wood->GetFrameCount(), 0);
}

TEST(GRPMODELFBXMATERIALS, PicturesOfVideos)
{
  const uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, blue[3] = {0, 0, 255}, grey[3] = {90, 90, 90};
  enum SOURCE
  {
    ONELINE,
    SPLIT,
    FOLDER,
    LIBRARY,
    MISSING
  };
  const struct
  {
    const char* what;
    SOURCE source;
    // Null marks the row where no picture is expected to be found.
    const uint8_t (*color)[3];
  } rows[] = {
      {"content on one line", ONELINE, &red},
      {"content split over lines", SPLIT, &green},
      {"file of the graphics folder", FOLDER, &blue},
      {"image already in the library", LIBRARY, &grey},
      {"missing picture", MISSING, nullptr},
  };
  for (const auto& row : rows)
  {
    // Made anew for each row, since all rows use the name "clip.png": a picture left in the
    // library by the row before would hide a source that does not work.
    IMPORTFOLDER folder;
    std::string video = "  Video: 700, \"Video::Clip\", \"Clip\" {\n    Type: \"Clip\"\n"
                        "    Filename: \"C:\\pictures\\clip.png\"\n    RelativeFilename: \"clip.png\"\n";
    if (row.source == ONELINE || row.source == SPLIT)
    {
      std::string data = Base64Of(PngOf(folder, "encoded.png", 2, 2, *row.color));
      // With the file gone, the picture can only come from the video's Content.
      std::filesystem::remove(folder.GetGraphics() + "encoded.png");
      // The split form cuts the base64 text into pieces of 8 characters, each quoted on its own
      // line. Lines after the first begin with a comma, and the reader has to join the pieces
      // before the picture is whole.
      if (row.source == ONELINE)
        video += "    Content: , \"" + data + "\"\n";
      else
        for (size_t at = 0; at < data.size(); at += 8)
          video += (at ? "    ,\"" : "    Content: , \"") + data.substr(at, 8) + "\"\n";
    }
    else if (row.source == FOLDER)
      PngOf(folder, "clip.png", 2, 2, *row.color);
    else if (row.source == LIBRARY)
    {
      // The image is given to the library and not deleted here. Its bytes come from
      // "elsewhere.png", so the folder has no "clip.png" and the load must find the image by the
      // name set below.
      GRPIMAGE* image = new GRPIMAGE();
      std::string bytes = PngOf(folder, "elsewhere.png", 2, 2, grey);
      ASSERT_TRUE(image->LoadFromMemory((const uint8_t*)bytes.data(), bytes.size()));
      image->GetName().Set(u"clip.png");
      GRPMATERIALLIBRARY::GetInstance()->AddImage(image);
    }
    video += "  }\n";
    // Capturing starts after the row's own setup, so the lines counted below belong to the load.
    LOGCAPTURE log;
    // The picture travels along three links: video 700 to texture 600, texture 600 to the diffuse
    // colour of material 500, and that material to the model.
    LOAD load(Scene(MODEL + "  Material: 500, \"Material::Clip\", \"\" {\n  }\n" + Texture(600, "clip.png") + video,
                    ONROOT + "  C: \"OO\",500,100\n  C: \"OO\",700,600\n  C: \"OP\",600,500, \"DiffuseColor\"\n"));
    ASSERT_NE(load.result, nullptr) << row.what;
    GRPTEXTURE* texture = GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"clip.png");
    ASSERT_NE(texture, nullptr) << row.what;
    if (!row.color)
    {
      // A missing picture does not fail the load. The texture is still made, with no frames, and
      // one line tells of it.
      EXPECT_EQ(texture->GetFrameCount(), 0) << row.what;
      EXPECT_EQ(log.GetLines().size(), 1u) << row.what;
      EXPECT_TRUE(log.Has("picture \"clip.png\" neither embedded nor in the graphics folder",
                          "GRPMODELFBX::GetVideoImage"))
          << row.what;
      continue;
    }
    // The other sources must load without logging a line, so a fallback that works but complains
    // fails here.
    EXPECT_TRUE(log.GetLines().empty()) << row.what;
    EXPECT_EQ(texture->GetWidth(), 2.0f) << row.what;
    ExpectColor(texture->GetFramePixels(0), *row.color, row.what);
    // The image is in the library under the picture's file name.
    EXPECT_NE(GRPMATERIALLIBRARY::GetInstance()->FindImage(u"clip.png"), nullptr) << row.what;
  }
}

TEST(GRPMODELFBXMATERIALS, CubeTextureOfSixBitmaps)
{
  IMPORTFOLDER folder;
  // Six different colours, so that a face showing the wrong bitmap is noticed.
  const uint8_t colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  // The name without an index stands beside the six indexed ones and names no file written here.
  std::string properties = "      P: \"3dsMax|parameters|bitmapName\", \"KString\", \"\", \"\", \"sky\"\n";
  for (int k = 0; k < 6; k++)
  {
    std::string name = "face" + std::to_string(k) + ".png";
    PngOf(folder, name, 2, 2, colors[k]);
    properties += "      P: \"3dsMax|parameters|bitmapName|bitmapName[" + std::to_string(k) +
                  "]\", \"KString\", \"\", \"\", \"C:\\sky\\" + name + "\"\n";
  }
  LOAD load(Scene(MODEL + "  Material: 500, \"Material::Sky\", \"\" {\n  }\n"
                          "  Texture: 600, \"Texture::Sky\", \"\" {\n    Properties70:  {\n" +
                      properties + "    }\n    RelativeFilename: \"ignored.png\"\n  }\n",
                  ONROOT + "  C: \"OO\",500,100\n  C: \"OP\",600,500, \"ReflectionColor\"\n"));
  ASSERT_NE(load.result, nullptr);
  // A cube has no single picture to be named after, so it is found under its object's name, and
  // the RelativeFilename must not produce a texture of its own.
  GRPTEXTURE* sky = GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"Texture::Sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"ignored.png"), nullptr);
  EXPECT_TRUE(sky->IsCube());
  // ReflectionColor is layer 6, as in the table of layers by property name.
  EXPECT_EQ(Material(u"Material::Sky")->GetLayer(6), sky);
  // The faces come from the bitmaps [3], [2], [1], [0], [4], [5].
  const int order[6] = {3, 2, 1, 0, 4, 5};
  // Face 0 must show face3.png, which is yellow, and face 3 must show face0.png, which is red;
  // faces 4 and 5 keep their own numbers.
  for (int face = 0; face < 6; face++)
    ExpectColor(sky->GetFramePixels(face), colors[order[face]], "face " + std::to_string(face));
}

// A picture embedded in a video, read on a loader thread while the main
// thread waits, then the library goes: both take the library's lock and the
// lock of its instance, in one order (ThreadSanitizer's lock-order check).
TEST(GRPMODELFBXMATERIALS, APictureReadOnALoaderThreadThenTheLibraryGoes)
{
  const uint8_t red[3] = {255, 0, 0};
  IMPORTFOLDER folder;
  // The file left behind is called "encoded.png" while the texture asks for "clip.png", so the
  // folder cannot supply the picture.
  const std::string data = Base64Of(PngOf(folder, "encoded.png", 2, 2, red));
  const std::string video = "  Video: 700, \"Video::Clip\", \"Clip\" {\n    Type: \"Clip\"\n"
                            "    Filename: \"clip.png\"\n    Content: , \"" + data + "\"\n  }\n";
  bool loaded = false;
  std::thread loader([&] {
    // The LOAD ends with the thread's function, so the checks below see what the library keeps
    // after the loaded object is gone.
    LOAD load(Scene(MODEL + "  Material: 500, \"Material::Clip\", \"\" {\n  }\n" + Texture(600, "clip.png") + video,
                    ONROOT + "  C: \"OO\",500,100\n  C: \"OO\",700,600\n  C: \"OP\",600,500, \"DiffuseColor\"\n"));
    loaded = load.result != nullptr;
  });
  // The join also orders the threads: loaded and the library's contents are read after the
  // loader's last write.
  loader.join();
  ASSERT_TRUE(loaded);
  GRPTEXTURE* texture = GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"clip.png");
  ASSERT_NE(texture, nullptr);
  ExpectColor(texture->GetFramePixels(0), red, "picture read on the loader thread");
  // Deleted here and not left to the folder's destructor, because the deletion on the main thread
  // is part of what is tested. The next GetInstance must answer a library without the texture.
  GRPMATERIALLIBRARY::DelInstance();
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"clip.png"), nullptr);
}

// One file loaded four times through the front end onto fresh objects, the
// material library kept between the loads (as a game keeps it): each load's
// materials are the first load's, their texture layers added once.
TEST(GRPMODELFBXMATERIALS, LoadedAgainTheMaterialsAreTheFirstLoads)
{
  IMPORTFOLDER folder;
  // The embedded picture as the material's diffuse colour, and again as
  // its normal map: one layer, or two.
  const std::string text = ImportFixture("skinned-textured.fbx");
  const std::string link = "\tC: \"OP\",1010,1009, \"DiffuseColor\"\n";
  // Without this check a missing link would go unnoticed: find would answer npos, and the insert
  // position computed from it would wrap round.
  ASSERT_NE(text.find(link), std::string::npos);
  std::string twoLayers = text;
  // The new line goes right after the diffuse link and has the same ids, so one texture is linked
  // to one material under two properties.
  twoLayers.insert(twoLayers.find(link) + link.size(), "\tC: \"OP\",1010,1009, \"NormalMap\"\n");
  folder.Write("two-layers.fbx", twoLayers);
  // The front end needs a reader for the file's extension, so it is registered before the loads
  // and taken out again at the end.
  GRPMODEL::RegisterReader("fbx", GRPMODELFBX::Make);
  const struct
  {
    const char16_t* file;
    size_t layers;
  } cases[] = {{u"skinned-textured.fbx", 1}, {u"two-layers.fbx", 2}};
  for (const auto& c : cases)
  {
    // The char16_t name is narrowed one unit at a time, which is enough for the ASCII names used
    // here.
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
    std::vector<std::string> first;
    for (int load = 1; load <= 4; load++)
    {
      SCOPED_TRACE("load " + std::to_string(load));
      GRPMODEL front;
      GRPOBJECT* object = front.Load(c.file, 0);
      ASSERT_NE(object, nullptr);
      std::vector<std::string> materials = ElementMaterials(object);
      if (load == 1)
      {
        // The first load sets the standard. Later loads must give the same list of strings, so a
        // changed material or one more element shows as a difference.
        first = materials;
        ASSERT_EQ(first.size(), 1u);
        GRPMATERIAL* material = object->GetElements()->data[0]->GetNode()->GetMaterial();
        ASSERT_NE(material, nullptr);
        // Counted on the first load: two layers for the file with the added link, although both
        // links name the same texture.
        EXPECT_EQ(material->GetLayerTextures()->size, c.layers);
      }
      EXPECT_EQ(materials, first);
      // The object goes before the next load while the library stays, so the materials have to
      // outlive the object that used them.
      delete object;
    }
    // Both files come from the same text and so name the same material. Kept, it would be reused
    // for the second file with the layers of the first.
    GRPMATERIALLIBRARY::DelInstance();
  }
  GRPMODEL::RegisterReader("fbx", nullptr);
}
