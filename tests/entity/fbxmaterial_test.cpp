// FBX materials, textures and videos: slots by property, embedded pictures,
// solid colours, each file's materials its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entity/mopraentity.h"
#include "entity/moprafbxmaterials.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "images/base64.h"
#include "images/grpimagestb.h"
#include "images/mopraimage.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/heapinuse.h"
#include "tests/support/logcapture.h"
#include "texturefiles.h"

namespace
{
// A 2 x 1 PNG (red, then blue) as Base64.
std::string EmbeddedPicture()
{
  const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  // The PNG takes a detour through embedded.png in the working directory and is read back in
  // binary mode, as a text mode may alter bytes on some platforms. The eight bytes are two pixels
  // of four channels.
  GRPIMAGESTB::WritePNGFile("embedded.png", 2, 1, 4, pixels);
  std::ifstream file("embedded.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Base64Encode(bytes.data(), bytes.size());
}

// Content written as exporters write it: on the "Content:" line, split
// over lines beginning with a comma, with blanks and a quote, or with tabs
// and a quote.
std::string ContentLines(const std::string& base64, int form)
{
  // Twenty characters are five whole Base64 groups of four, so each part also decodes on its own.
  // substr(20) throws on a text shorter than that, even for form 0, which does not use the parts.
  std::string a = base64.substr(0, 20), b = base64.substr(20);
  switch (form)
  {
  case 0: return "\t\tContent: , \"" + base64 + "\"\n";
  case 1: return "\t\tContent: , \n\t\t,\"" + a + "\"\n\t\t,\"" + b + "\"\n";
  case 2: return "\t\tContent: ,\n    \"" + a + "\"\n    \"" + b + "\"\n";
  default: return "\t\tContent: ,\n\t\t\"" + a + "\"\n\t\t\"" + b + "\"\n";
  }
}

// The last corner of a polygon is written as -index - 1, so -3 is vertex 2 and -4 is vertex 3: the
// six numbers are the triangles 0,1,2 and 0,2,3. The Materials array gives the first triangle
// material 0 and the second material 1, counted in the order in which the materials are connected
// to model 1000.
const char* const GEOMETRY = R"(	Geometry: 2000, "Geometry::Card", "Mesh" {
		Vertices: *12 {
			a: 0,0,0,1,0,0,1,1,0,0,1,0
		}
		PolygonVertexIndex: *6 {
			a: 0,1,-3,0,2,-4
		}
		LayerElementMaterial: 0 {
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "IndexToDirect"
			Materials: *2 {
				a: 0,1
			}
		}
	}
	Model: 1000, "Model::Card", "Mesh" {
	}
)";

// The card: two materials on one model; "face" with an embedded picture
// on its diffuse colour and a file on a 3ds Max bump map, "back" with a
// solid colour, a texture with neither, a property outside the table and
// two textures on one property.
std::string CardDocument(const std::string& content)
{
  // The content lands inside video 5000; an empty one leaves that video with its file names only.
  // An "OO" line ties object to object, an "OP" line ties a texture to the named property of a
  // material. The order of the lines matters: 4000 before 4001 makes "face" material 0, and on
  // "Emissive" texture 3000 comes after 3001 and so replaces it. Texture 3000 names "ignored.png"
  // itself, but its picture is expected under the name its video gives.
  return std::string("; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
                     "GlobalSettings:  {\n}\nObjects:  {\n") +
         GEOMETRY +
         "\tMaterial: 4000, \"Material::face\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.8,0.8,0.8\n\t\t}\n\t}\n"
         "\tMaterial: 4001, \"Material::back\", \"\" {\n\t}\n"
         "\tTexture: 3000, \"Texture::picture\", \"\" {\n\t\tRelativeFilename: \"ignored.png\"\n\t}\n"
         "\tTexture: 3001, \"Texture::bump\", \"\" {\n\t}\n"
         "\tTexture: 3002, \"Texture::red\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"3dsMax|params|solidcolor\", \"ColorRGBA\", \"\", \"A\",1,0,0,1\n\t\t}\n\t}\n"
         "\tTexture: 3003, \"Texture::nothing\", \"\" {\n\t}\n"
         "\tVideo: 5000, \"Video::picture\", \"Clip\" {\n\t\tFilename: \"C:\\x\\picture.png\"\n"
         "\t\tRelativeFilename: \"picture.png\"\n" +
         content +
         "\t}\n"
         "\tVideo: 5001, \"Video::bump\", \"Clip\" {\n\t\tRelativeFilename: \"maps\\bump.png\"\n\t}\n"
         "}\nConnections:  {\n"
         "\tC: \"OO\",1000,0\n\tC: \"OO\",2000,1000\n\tC: \"OO\",4000,1000\n\tC: \"OO\",4001,1000\n"
         "\tC: \"OP\",3000,4000, \"DiffuseColor\"\n\tC: \"OP\",3001,4000, \"3dsMax|Parameters|bump_map\"\n"
         "\tC: \"OO\",5000,3000\n\tC: \"OO\",5001,3001\n"
         "\tC: \"OP\",3002,4001, \"DiffuseColor\"\n\tC: \"OP\",3003,4001, \"NormalMap\"\n"
         "\tC: \"OP\",3001,4001, \"3dsMax|Parameters|unknown_map\"\n"
         "\tC: \"OP\",3001,4001, \"Emissive\"\n\tC: \"OP\",3000,4001, \"Emissive\"\n"
         "}\n";
}

// One model of n triangles, triangle i of material "Material::m<i>".
std::string ManyMaterials(int n)
{
  std::string vertices, polygons, ids, materials, connections;
  for (int i = 0; i < n; i++)
  {
    const std::string x = std::to_string(i);
    // Each triangle has three corners of its own, one unit further along x than the last. The half
    // is added as text: for i = 1 the corners are 1,0,0 then 1.5,1,0 then 1,1,0.
    vertices += std::string(i ? "," : "") + x + ",0,0," + x + ".5,1,0," + x + ",1,0";
    // The third index is stored as -index - 1 to close the polygon: triangle 1 is written 3,4,-6,
    // where -6 stands for vertex 5.
    polygons += std::string(i ? "," : "") + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," +
                std::to_string(-(3 * i + 2) - 1);
    ids += std::string(i ? "," : "") + x;
    materials += "\tMaterial: " + std::to_string(4000 + i) + ", \"Material::m" + x + "\", \"\" {\n\t}\n";
    // Connected in the order of i, so that number i in the Materials array means the material with
    // id 4000 + i.
    connections += "\tC: \"OO\"," + std::to_string(4000 + i) + ",1000\n";
  }
  // The counts after the asterisks follow from the loop: nine coordinates, three corners and one
  // material number for each triangle.
  return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nGlobalSettings:  {\n}\n"
         "Objects:  {\n\tGeometry: 2000, \"Geometry::Many\", \"Mesh\" {\n\t\tVertices: *" +
         std::to_string(9 * n) + " {\n\t\t\ta: " + vertices + "\n\t\t}\n\t\tPolygonVertexIndex: *" +
         std::to_string(3 * n) + " {\n\t\t\ta: " + polygons +
         "\n\t\t}\n\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
         "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tMaterials: *" +
         std::to_string(n) + " {\n\t\t\t\ta: " + ids + "\n\t\t\t}\n\t\t}\n\t}\n"
         "\tModel: 1000, \"Model::Many\", \"Mesh\" {\n\t}\n" +
         materials + "}\nConnections:  {\n\tC: \"OO\",1000,0\n\tC: \"OO\",2000,1000\n" + connections + "}\n";
}

// ManyMaterials with the picture tex.png on the diffuse colour of each
// material (a texture and a video each).
std::string TexturedMaterials(int n)
{
  std::string document = ManyMaterials(n), objects, links;
  for (int i = 0; i < n; i++)
  {
    // Textures count from 3000, materials from 4000 and videos from 5000, so the ids stay apart
    // for n up to 1000.
    const std::string texture = std::to_string(3000 + i), video = std::to_string(5000 + i);
    objects += "\tTexture: " + texture + ", \"Texture::t" + texture + "\", \"\" {\n\t}\n\tVideo: " + video +
               ", \"Video::v" + video + "\", \"Clip\" {\n\t\tRelativeFilename: \"tex.png\"\n\t}\n";
    links += "\tC: \"OP\"," + texture + "," + std::to_string(4000 + i) + ", \"DiffuseColor\"\n\tC: \"OO\"," + video +
             "," + texture + "\n";
  }
  // The brace found here closes Objects, so the new records go in just before it.
  document.insert(document.find("}\nConnections:"), objects);
  // The document ends in "}\n", and two characters back from the end is just before the brace that
  // closes Connections. The size is read after the first insertion, which has made the text
  // longer. A change to the ending that ManyMaterials writes would put the links in the wrong
  // place.
  return document.insert(document.size() - 2, links);
}

// Writes the text as a resource file and loads it from there, so these tests go through the same
// LoadModel entry as a file on disk. Objects loaded this way are deleted by the fixture's
// TearDown, not by the caller.
MOPRA::OBJECT* Load(const std::string& text, const std::string& name)
{
  MODELFILES::WriteResource(name, text);
  return MOPRA::MODEL::LoadModel(name, 0);
}

// The built-in programs are registered once, before the first test, since several tests ask a part
// for its program by name. TearDown runs after each test, also when an ASSERT has left it early,
// so one test's objects do not stay loaded for the next.
class FbxMaterials : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
  void TearDown() override { MODELFILES::DeleteLoaded(); }
  static MOPRA::TEXTURECACHE* Cache() { return MOPRA::TEXTURECACHE::GetInstance(); }
};
} // namespace

// A name is looked up by what follows its last bar: "a|b|norm_map" is slot 1, while
// "DiffuseColor|" leaves nothing to look up and gives -1. Case counts, so "diffusecolor" is -1
// too. Several names may share a slot, as "ao_map" and "diff_rough_map" do.
TEST(FbxMaterialSlots, PropertiesFeedTheSlotsOfTheTable)
{
  const std::pair<const char*, int32_t> cases[] = {
    {"DiffuseColor", 0},      {"3dsMax|Parameters|base_color_map", 0}, {"Bump", 1},
    {"a|b|norm_map", 1},      {"NormalMap", 1},                        {"metalness_map", 2},
    {"Roughness_Map", 3},     {"displacement_map", 4},                 {"EmissiveColor", 5},
    {"emit_color_map", 5},    {"opacity_map", 6},                      {"transparency_map", 6},
    {"ao_map", 7},            {"diff_rough_map", 7},                   {"ShininessExponent", 13},
    {"SpecularColor", 15},    {"SpecularFactor", 16},                  {"reflectivity_map", 18},
    {"normalCamera", 22},     {"3dsMax|Parameters|unknown_map", -1},   {"DiffuseColor|", -1},
    {"diffusecolor", -1},     {"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MOPRA::FBX::MATERIALS::SlotOf(c.first), c.second) << c.first;
}

TEST_F(FbxMaterials, MaterialsGetTheirTexturesBySlot)
{
  TEXTUREFILES files;
  std::filesystem::create_directories("resources/graphics/maps");
  const uint8_t green[4] = {0, 255, 0, 255};
  TEXTUREFILES::Write("maps/bump.png", 2, 2, green);
  MOPRA::OBJECT* object = Load(CardDocument(ContentLines(EmbeddedPicture(), 1)), "card.fbx");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetParts()->GetSize(), 1u);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  ASSERT_EQ(part->GetMaterials()->GetSize(), 2u);
  MOPRA::MATERIAL* face = part->GetMaterials()->Get(0);
  MOPRA::MATERIAL* back = part->GetMaterials()->Get(1);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(back, nullptr);
  // The part's single material is the first of its list, so code that asks for only one gets
  // "face".
  EXPECT_EQ(part->GetMaterial(), face);
  EXPECT_EQ(face->name, "Material::face");
  EXPECT_EQ(back->name, "Material::back");
  // The file's own: the cache shares no material of that name.
  EXPECT_EQ(Cache()->FindMaterial("Material::face"), nullptr);
  // Two materials on one part call for the program that handles several.
  EXPECT_EQ(part->GetProgram()->GetName(), "multimaterial");

  // The embedded picture, named by its relative file name.
  ASSERT_EQ(face->textures.size(), 2u);
  // The textures are a map keyed by slot, not a list: 0 is the diffuse colour and 1 the bump map.
  // Indexing a slot that is not there would add a null entry, so the size is checked before the
  // first lookup.
  MOPRA::TEXTURE* picture = face->textures[0];
  EXPECT_EQ(picture, Cache()->FindTexture("picture.png"));
  ASSERT_NE(picture->image, nullptr);
  ASSERT_EQ(picture->image->frames.size, 1u);
  EXPECT_EQ(picture->image->width, 2);
  const uint8_t* pixels = (const uint8_t*)picture->image->frames.data[0];
  EXPECT_EQ(pixels[0], 255);
  // Byte 6 is the blue channel of the second pixel (4 + 2), byte 0 the red of the first. Together
  // they show that the order of pixels and of channels survives the decoding.
  EXPECT_EQ(pixels[6], 255);
  // The file, backslashes read as '/'.
  EXPECT_EQ(face->textures[1], Cache()->FindTexture("maps/bump.png"));
  EXPECT_EQ(face->textures[1]->image->width, 2);

  // Solid colour in slot 0; the texture with neither is skipped, the
  // unknown property adds nothing, the later of two textures wins.
  ASSERT_EQ(back->textures.size(), 2u);
  // A solid colour becomes a texture named after its four values, with a generated picture 512
  // wide.
  EXPECT_EQ(back->textures[0]->name, "rgba(1,0,0,1)");
  EXPECT_EQ(back->textures[0]->image->width, 512);
  // Slot 5 is "Emissive", to which the document connects the bump first and the picture second.
  EXPECT_EQ(back->textures[5], picture);
}

TEST_F(FbxMaterials, EveryFormOfContentGivesThePicture)
{
  TEXTUREFILES files;
  std::string base64 = EmbeddedPicture();
  for (int form = 0; form < 4; form++)
  {
    // All rounds look for the same "picture.png". One left over from the round before could pass
    // the checks for a form that does not decode, so each round starts with a release.
    TEXTUREFILES::Release();
    MOPRA::OBJECT* object = Load(CardDocument(ContentLines(base64, form)), "card" + std::to_string(form) + ".fbx");
    ASSERT_NE(object, nullptr) << form;
    MOPRA::TEXTURE* picture = Cache()->FindTexture("picture.png");
    ASSERT_NE(picture, nullptr) << form;
    ASSERT_NE(picture->image, nullptr) << form;
    EXPECT_EQ(picture->image->frames.size, 1u) << form;
    EXPECT_EQ(picture->image->width, 2) << form;
  }
}

// Exporters write the same default names in every file: a second file's
// material of the name is its own and leaves the first one's as it was.
TEST_F(FbxMaterials, ASecondFileKeepsItsOwnMaterialOfTheSameName)
{
  TEXTUREFILES files;
  const uint8_t blue[4] = {0, 0, 255, 255};
  TEXTUREFILES::Write("other.png", 4, 4, blue);
  MOPRA::OBJECT* first = Load(CardDocument(ContentLines(EmbeddedPicture(), 0)), "first.fbx");
  ASSERT_NE(first, nullptr);
  MOPRA::MATERIAL* face = first->GetParts()->Get(0)->GetMaterial();
  // Without content the video has only its file names, so the picture has to come from the file
  // other.png written above.
  std::string second = CardDocument("");
  // 31 is the length of the replaced text: 18 characters up to the opening quote and 13 for the
  // quoted name. The first match is the video's line, as texture 3000 has "ignored.png" there. The
  // video's full Filename still ends in picture.png, so the check on other.png also shows that the
  // relative name is the one used.
  second.replace(second.find("RelativeFilename: \"picture.png\""), 31, "RelativeFilename: \"other.png\"");
  MOPRA::OBJECT* secondObject = Load(second, "second.fbx");
  ASSERT_NE(secondObject, nullptr);
  MOPRA::MATERIAL* secondFace = secondObject->GetParts()->Get(0)->GetMaterial();
  ASSERT_NE(secondFace, nullptr);
  EXPECT_NE(secondFace, face);
  EXPECT_EQ(secondFace->name, face->name);
  // Looked at again after the second load, which must not have swapped the first file's texture.
  EXPECT_EQ(face->textures[0], Cache()->FindTexture("picture.png"));
  EXPECT_EQ(secondFace->textures[0], Cache()->FindTexture("other.png"));
  EXPECT_EQ(secondFace->textures[0]->image->width, 4);
}

TEST_F(FbxMaterials, UndecodableContentLeavesATextureWithoutPicture)
{
  TEXTUREFILES files;
  MOPRA::OBJECT* object = Load(CardDocument(ContentLines("!!!!not base64 at all, no picture", 0)), "bad.fbx");
  ASSERT_NE(object, nullptr);
  // The slot must still be filled although nothing could be decoded; a slot never set would come
  // back null from the lookup and stop the test at the assert.
  MOPRA::TEXTURE* picture = object->GetParts()->Get(0)->GetMaterial()->textures[0];
  ASSERT_NE(picture, nullptr);
  // Either outcome will do, no image at all or an image without frames, so the test does not tie
  // the reader to one of them.
  EXPECT_TRUE(!picture->image || picture->image->frames.size == 0);
}

TEST_F(FbxMaterials, ProgramFollowsTheMaterialsMaps)
{
  // One quad with a material whose maps come from solid-colour textures.
  TEXTUREFILES files;
  // Builds a whole document around one four-cornered polygon (-4 closes it at vertex 3), without
  // header or GlobalSettings. Property i gets a texture of its own with id 3000 + i, and the fixed
  // solid colour means that no picture file is needed.
  auto document = [](const std::vector<const char*>& properties, const std::string& material) {
    std::string text = "Objects:  {\n\tGeometry: 2000, \"Geometry::Quad\", \"Mesh\" {\n\t\tVertices: *12 {\n"
                       "\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-4\n"
                       "\t\t}\n\t}\n\tModel: 1000, \"Model::Quad\", \"Mesh\" {\n\t}\n"
                       "\tMaterial: 4000, \"Material::" + material + "\", \"\" {\n\t}\n";
    std::string links = "\tC: \"OO\",1000,0\n\tC: \"OO\",2000,1000\n\tC: \"OO\",4000,1000\n";
    for (size_t i = 0; i < properties.size(); i++)
    {
      std::string id = std::to_string(3000 + i);
      text += "\tTexture: " + id + ", \"Texture::" + material + id + "\", \"\" {\n\t\tProperties70:  {\n"
              "\t\t\tP: \"3dsMax|params|solidcolor\", \"ColorRGBA\", \"\", \"A\",0.5,0.5,0.5,1\n\t\t}\n\t}\n";
      links += "\tC: \"OP\"," + id + ",4000, \"" + properties[i] + "\"\n";
    }
    return text + "}\nConnections:  {\n" + links + "}\n";
  };
  // Metalness alone does not change the program; metalness together with roughness gives "pbr",
  // with or without a diffuse map. The last row also spells the property "Roughness_Map", without
  // the 3ds Max prefix.
  struct
  {
    std::vector<const char*> properties;
    const char* program;
  } cases[] = {
    {{"DiffuseColor"}, "texture"},
    {{"DiffuseColor", "3dsMax|Parameters|metalness_map"}, "texture"},
    {{"3dsMax|Parameters|metalness_map", "3dsMax|Parameters|roughness_map"}, "pbr"},
    {{"DiffuseColor", "3dsMax|Parameters|metalness_map", "Roughness_Map"}, "pbr"},
  };
  for (size_t i = 0; i < std::size(cases); i++)
  {
    // The rows share the file name maps.fbx, and repeated loads of one file take its materials
    // again (see EachLoadOfAFileTakesItsMaterialsAgain). The row number in the material's name,
    // and through it in the names of the textures, makes these differ from row to row.
    MOPRA::OBJECT* object = Load(document(cases[i].properties, "maps" + std::to_string(i)), "maps.fbx");
    ASSERT_NE(object, nullptr) << i;
    EXPECT_EQ(object->GetParts()->Get(0)->GetProgram()->GetName(), cases[i].program) << i;
  }
}

// The material programs read eight elements of their array: a part with
// more materials says in one line that the faces of the later ones stay
// black.
TEST_F(FbxMaterials, MorePartMaterialsThanTheProgramsReadAreNamedInOneLine)
{
  TEXTUREFILES files;
  // Eight is the last count that fits, nine the first that does not, and twelve shows that several
  // materials too many still give one line.
  for (int n : {8, 9, 12})
  {
    LOGCAPTURE log;
    const std::string name = "many" + std::to_string(n) + ".fbx";
    MOPRA::OBJECT* object = Load(ManyMaterials(n), name);
    ASSERT_NE(object, nullptr) << n;
    ASSERT_EQ(object->GetParts()->GetSize(), 1u) << n;
    MOPRA::ENTITY* part = object->GetParts()->Get(0);
    // The part keeps its whole list; the limit of eight concerns drawing only.
    EXPECT_EQ(part->GetMaterials()->GetSize(), (uint32_t)n);
    EXPECT_EQ(part->GetProgram()->GetName(), "multimaterial");
    // Only lines from ChooseProgram are counted, so a message from another source does not upset
    // the result.
    size_t lines = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      lines += line.source == "MOPRA::MODEL::ChooseProgram";
    EXPECT_EQ(lines, n > 8 ? 1u : 0u) << n;
    if (n > 8)
    {
      // The message names the part "Many", without the "Model::" that the file puts before it.
      EXPECT_TRUE(log.Has("part \"Many\": " + std::to_string(n) +
                          " materials, the material programs draw the first 8; the faces of the others stay black",
                          "MOPRA::MODEL::ChooseProgram"));
    }
  }
}

// The highlight's exponent: ShininessExponent, else Shininess, else that of
// a material made in code.
TEST_F(FbxMaterials, ShininessComesFromTheMaterialsProperties)
{
  // The first row lists Shininess ahead of ShininessExponent, so it is the name that decides and
  // not the order. The rows also differ in their type columns, but the number is the fifth value
  // in each.
  const struct
  {
    const char* properties;
    float shininess;
  } rows[] = {
    {"P: \"Shininess\", \"Number\", \"\", \"A\",5\n\t\t\tP: \"ShininessExponent\", \"Number\", \"\", \"A\",12.5", 12.5f},
    {"P: \"ShininessExponent\", \"double\", \"Number\", \"\",64", 64},
    {"P: \"Shininess\", \"double\", \"Number\", \"\",5", 5},
    {"P: \"DiffuseColor\", \"Color\", \"\", \"A\",0.8,0.8,0.8", MOPRA::MATERIAL::DEFAULT_SHININESS},
  };
  std::string document = ManyMaterials(4);
  for (int i = 0; i < 4; i++)
  {
    // The closing quote after the number makes the match exact: "m1" would not be found inside
    // "m10". The position is searched anew for each material, as every insertion moves the text
    // behind it.
    const std::string plain = "\"Material::m" + std::to_string(i) + "\", \"\" {\n";
    const size_t at = document.find(plain);
    ASSERT_NE(at, std::string::npos);
    // Inserted right after the line with the opening brace, so the properties lie inside material
    // i.
    document.insert(at + plain.size(), std::string("\t\tProperties70:  {\n\t\t\t") + rows[i].properties + "\n\t\t}\n");
  }
  MOPRA::OBJECT* object = Load(document, "shiny.fbx");
  ASSERT_NE(object, nullptr);
  KVECTOR<MOPRA::MATERIAL*>* materials = object->GetParts()->Get(0)->GetMaterials();
  ASSERT_EQ(materials->GetSize(), 4u);
  for (int i = 0; i < 4; i++)
  {
    MOPRA::MATERIAL* material = materials->Get(i);
    ASSERT_NE(material, nullptr) << i;
    // Row i is compared with material i, which relies on the list keeping the order of connection;
    // the name confirms it.
    EXPECT_EQ(material->name, "Material::m" + std::to_string(i));
    EXPECT_FLOAT_EQ(material->shininess, rows[i].shininess) << i;
  }
}

// One file may hold two materials of one name, told apart by their ids:
// each stays its own, with its own exponent.
TEST_F(FbxMaterials, TwoMaterialsOfOneNameInOneFileStayApart)
{
  std::string document = ManyMaterials(2);
  const std::string second = "\"Material::m1\", \"\" {\n";
  const size_t at = document.find(second);
  ASSERT_NE(at, std::string::npos);
  // Only the name changes, to that of the first material; the id stays 4001, as do the connections
  // that use it. The exponent of 6 goes into this one alone.
  document.replace(at, second.size(),
                   "\"Material::m0\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: \"ShininessExponent\", \"double\", "
                   "\"Number\", \"\",6\n\t\t}\n");
  MOPRA::OBJECT* object = Load(document, "twins.fbx");
  ASSERT_NE(object, nullptr);
  KVECTOR<MOPRA::MATERIAL*>* materials = object->GetParts()->Get(0)->GetMaterials();
  ASSERT_EQ(materials->GetSize(), 2u);
  ASSERT_NE(materials->Get(0), materials->Get(1));
  EXPECT_EQ(materials->Get(1)->name, materials->Get(0)->name);
  // The first material has no exponent in the file and must show the default, not the 6 of its
  // namesake.
  EXPECT_FLOAT_EQ(materials->Get(0)->shininess, MOPRA::MATERIAL::DEFAULT_SHININESS);
  EXPECT_FLOAT_EQ(materials->Get(1)->shininess, 6.0f);
}

// A game that loads a level and drops it: every load of the file takes the
// file's materials again, and the loads after the first few leave the heap
// as they found it (less than 1 KB a load; a load of 100 new materials
// keeps about 30 KB).
TEST_F(FbxMaterials, EachLoadOfAFileTakesItsMaterialsAgain)
{
  TEXTUREFILES files;
  const uint8_t red[4] = {255, 0, 0, 255};
  TEXTUREFILES::Write("tex.png", 2, 2, red);
  // Written once and then loaded ten times through LoadModel directly, since Load would write the
  // file again each time.
  MODELFILES::WriteResource("level.fbx", TexturedMaterials(100));
  // The material pointers of the first load, kept after its object is deleted. They are only
  // compared, never followed.
  std::vector<MOPRA::MATERIAL*> first;
  // Held as doubles, so a heap that shrinks between two loads gives a negative difference, which
  // passes, and not a huge unsigned one.
  double heap[10] = {};
  for (int load = 0; load < 10; load++)
  {
    MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel("level.fbx", 0);
    ASSERT_NE(object, nullptr) << load;
    KVECTOR<MOPRA::MATERIAL*>* materials = object->GetParts()->Get(0)->GetMaterials();
    ASSERT_EQ(materials->GetSize(), 100u) << load;
    for (uint32_t i = 0; i < materials->GetSize(); i++)
    {
      // Load 0 fills the list and the later loads are compared with it; the assert on 100
      // materials keeps the index inside it.
      if (!load)
        first.push_back(materials->Get(i));
      ASSERT_EQ(materials->Get(i), first[i]) << load;
      ASSERT_EQ(materials->Get(i)->textures.size(), 1u) << load;
      EXPECT_EQ(materials->Get(i)->textures.begin()->second, Cache()->FindTexture("tex.png")) << load;
    }
    // Deleted before the heap is measured, so the figure holds what a load leaves behind and not
    // the loaded object itself.
    MODELFILES::DeleteLoaded();
    heap[load] = HeapBytesInUse();
  }
  // The first loads may still fill caches, so the count begins after load 3. Six loads lie between
  // the two readings, which allows less than 6144 bytes of growth in all.
  EXPECT_LT((heap[9] - heap[3]) / 6, 1024.0);
}
