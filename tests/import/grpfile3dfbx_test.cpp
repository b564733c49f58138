/*
 * Tests the FBX 7 text reader from single numbers and lines up to whole loaded scenes. The text
 * comes from HEADER, Scene and Triangle or from a fixture; LoadText parses it into a node tree
 * held by the reader and then fills the GRPOBJECT given to it by SetObject, which has to come
 * first. LoadText returns that object on success and null for a refused file, so the tests compare
 * the result with the target. The material library is a singleton that lives on between loads,
 * which is why LOADED deletes it along with its object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpskin.h"
#include "geometry/grpskinpose.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/fbxdata.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
// The application name sits here because the Exporters test swaps the first "Blender" in the text
// for another name.
const char* const HEADER = "; FBX 7.4.0 project file\n"
                           "FBXHeaderExtension:  {\n"
                           "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
                           "\t\tProperties70:  {\n"
                           "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"Blender\"\n"
                           "\t\t}\n\t}\n}\n";

// A file of the header, the given objects and the given links.
std::string Scene(const std::string& objects, const std::string& links = "\tC: \"OO\",1,0\n")
{
  // The default link is there because a file whose Connections block is empty is refused, as
  // RefusedFilesKeepTheTarget checks.
  return std::string(HEADER) + "Objects:  {\n" + objects + "}\nConnections:  {\n" + links + "}\n";
}

// The geometry has id 1 to match Scene's default link. The counts *9 and *3 are fixed whatever the
// strings hold, so a caller can pass "0,1" under a count of three. The layers text goes inside the
// geometry block, after the indices.
std::string Triangle(const std::string& vertices, const std::string& indices, const std::string& layers = "")
{
  return "\tGeometry: 1, \"Geometry::T\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: " + vertices +
         "\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: " + indices + "\n\t\t}\n" + layers + "\t}\n";
}

// Loads one text and keeps the reader with its object, so a test can inspect both. The destructor
// body deletes the object while the reader still exists; the reader, being a member, is destroyed
// afterwards.
struct LOADED
{
  GRPFILE3DFBX reader;
  GRPOBJECT* object = new GRPOBJECT();
  // Stays null when the text is refused; otherwise it equals object and must not be deleted a
  // second time.
  GRPOBJECT* result = nullptr;

  explicit LOADED(const std::string& text)
  {
    reader.SetObject(object);
    result = reader.LoadText(text, u"test.fbx");
  }
  // Deleting the library keeps a material made by one load from being found by name in the next.
  ~LOADED() { delete object; GRPMATERIALLIBRARY::DelInstance(); }
  // An element that does not exist counts as 0 faces, so cases that expect no element can still
  // ask for the count.
  uint32_t Faces(uint32_t element = 0)
  {
    return object->GetElements()->size > element ? object->GetElements()->data[element]->GetMesh()->GetFaces()->size
                                                 : 0;
  }
};

// Takes a null node and an index past the end, giving null for both, so a lookup that failed
// earlier ends in a failed ASSERT_NE and not in a crash.
FBXNode* Child(FBXNode* node, size_t index)
{
  return node && index < node->children.size() ? node->children[index] : nullptr;
}
} // namespace

TEST(GRPFILE3DFBX, NumberGrammar)
{
  struct CASE
  {
    const char* text;
    // Reading stops at the first character that does not fit, so "2.5x" gives 2.5, and text with
    // no number gives 0. Leading spaces are passed over. 1e400 is too large for a double and is
    // held at 1e308 instead of becoming infinity.
    double number;
  } cases[] = {{"1.5e3", 1500}, {"-2.25", -2.25}, {"+7", 7},  {".5", 0.5},     {"1e400", 1e308},
               {"  3", 3},      {"abc", 0},      {"2.5x", 2.5}, {"1E-2", 0.01}, {"", 0}};
  for (const CASE& c : cases)
    EXPECT_DOUBLE_EQ(GRPFILE3DFBX::ParseNumber(c.text), c.number) << c.text;
  struct INTEGER
  {
    const char* text;
    // Integers are stricter than numbers about leading spaces: " 5" gives 0 here, while "  3"
    // gives 3 above. 4000000000 does not fit in 32 signed bits, so it shows that the full 64 bits
    // are used.
    int64_t value;
  } integers[] = {{"-12", -12}, {" 5", 0}, {"7x", 7}, {"4000000000", 4000000000LL}, {"", 0}};
  for (const INTEGER& c : integers)
    EXPECT_EQ(GRPFILE3DFBX::ParseInteger(c.text), c.value) << c.text;
}

TEST(GRPFILE3DFBX, LineGrammar)
{
  // The lines of one block, read into the tree; LF and CR LF alike.
  std::string body = "Objects:  {\n"
                     "\tModel: 12, \"Model::Cube\", \"Mesh\" {\n"
                     "\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1.5,2,3\n"
                     "\t\tP: \"Name\", \"KString\", \"\", \"\", \"a, b\"\n"
                     "\t\tVertices: *6 {\n\t\t\ta: 1,2,3,\n4,5,6\n\t\t} \n"
                     "\t\tNoColonLine\n"
                     "\t\t; a comment: with a colon\n"
                     "\n"
                     "   }\n"
                     "\tC: \"OP\",100,200, \"DiffuseColor\"\n"
                     "}\n";
  for (bool crlf : {false, true})
  {
    std::string text = std::string(HEADER) + body;
    // After the insert the newline has moved one place to the right, so the search goes on at + 2.
    // In "a\nb" it is found at 1, moves to 2, and the search resumes at 3; resuming at 1 or 2
    // would find the same newline for ever.
    if (crlf)
      for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    LOADED loaded(text);
    FBXNode* objects = loaded.reader.FindChild("Objects", loaded.reader.GetRoot());
    ASSERT_NE(objects, nullptr);
    FBXNode* model = Child(objects, 0);
    ASSERT_NE(model, nullptr);
    // An object line "12, name, type" is spread over the fields as value for the id, text3 for the
    // name and text2 for the type.
    EXPECT_TRUE(model->data->key == "Model");
    EXPECT_TRUE(model->data->value == "12");
    EXPECT_TRUE(model->data->text3 == "Model::Cube");
    EXPECT_TRUE(model->data->text2 == "Mesh");
    // Three children are the two P lines and the array. The line without a colon, the comment line
    // and the blank line leave no node, and the brace followed by a space still closes the array.
    ASSERT_EQ(model->children.size(), 3u) << "crlf " << crlf;
    FBXData* p = model->children[0]->data;
    // For a P line the key is the property's own name, not "P", and the unquoted numbers stay
    // together in value as one text.
    EXPECT_TRUE(p->key == "Lcl Translation");
    EXPECT_TRUE(p->text1 == "Lcl Translation");
    EXPECT_TRUE(p->text3 == "A");
    EXPECT_TRUE(p->value == "1.5,2,3");
    // A comma inside quotes does not split the value.
    EXPECT_TRUE(model->children[1]->data->value == "a, b");
    FBXData* array = model->children[2]->data;
    // The star of the count is dropped. The numbers go on over a second line that has no "a:" of
    // its own, so all six must be read.
    EXPECT_TRUE(array->value == "6");
    EXPECT_EQ(array->Numbers(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    FBXData* link = Child(objects, 1)->data;
    // A C line is stored by its link type: key holds "OP", value the first id, text3 the second id
    // and text1 the property name.
    EXPECT_TRUE(link->key == "OP");
    EXPECT_TRUE(link->value == "100");
    EXPECT_TRUE(link->text3 == "200");
    EXPECT_TRUE(link->text1 == "DiffuseColor");
  }
}

TEST(GRPFILE3DFBX, SkippedBlocksAndArrays)
{
  // Skip-list blocks leave no node (geometry too without flags 1 and 2);
  // arrays read by load flags.
  std::string text = std::string(HEADER) + "Definitions:  {\n\tObjectType: \"Model\" {\n\t}\n}\n" +
                     "Objects:  {\n\tGeometry: 2, \"Geometry::G\", \"Mesh\" {\n\t}\n"
                     "\tModel: 1, \"Model::M\", \"Null\" {\n"
                     "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n}\n";
  // 1021 has bit 1 set and bit 2 clear, so the geometry block is kept; 4 has neither bit, so it is
  // dropped.
  struct CASE
  {
    int32_t flags;
    size_t integers;
    bool geometry;
  } cases[] = {{1021, 3, true}, {4, 0, false}};
  for (const CASE& c : cases)
  {
    GRPFILE3DFBX reader;
    GRPOBJECT object;
    reader.SetObject(&object);
    reader.SetLoadFlags(c.flags);
    LOGCAPTURE log;
    // The result is not checked, since the text has no Connections block; the parsed tree is what
    // counts here.
    reader.LoadText(text, u"t.fbx");
    EXPECT_EQ(reader.FindChild("Definitions", reader.GetRoot()), nullptr);
    EXPECT_EQ(reader.FindNode("Geometry", reader.GetRoot()) != nullptr, c.geometry) << c.flags;
    // The index array stands under a Model and not under the Geometry, so its node exists for both
    // flag values and just its numbers depend on them.
    FBXNode* array = reader.FindNode("PolygonVertexIndex", reader.GetRoot());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->data->Integers().size(), c.integers) << c.flags;
  }
}

TEST(GRPFILE3DFBX, Exporters)
{
  struct CASE
  {
    const char* name;
    // The name is compared with its case: "maya" gives 0 just as "Blender" does, while "Maya"
    // gives 1.
    int32_t exporter;
  } cases[] = {{"Maya", 1}, {"3ds Max", 2}, {"Blender", 0}, {"maya", 0}};
  for (const CASE& c : cases)
  {
    std::string text = Scene(Triangle("0,0,0,1,0,0,0,1,0", "0,1,-3"));
    // 7 is the length of "Blender"; the new name may be longer or shorter.
    text.replace(text.find("Blender"), 7, c.name);
    LOADED loaded(text);
    ASSERT_EQ(loaded.result, loaded.object) << c.name;
    EXPECT_EQ(loaded.reader.GetExporter(), c.exporter) << c.name;
  }
}

TEST(GRPFILE3DFBX, FixtureThroughFrontEnd)
{
  IMPORTFOLDER folder;
  // Readers are registered for the whole program by file extension, so the test takes its entry
  // out again at the end.
  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  GRPFILE3D front;
  GRPOBJECT* object = front.Load(u"triangle.fbx");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 1u);
  GRPELEMENT* element = object->GetElements()->data[0];
  KVECTOR<GRPFACE*>* faces = element->GetMesh()->GetFaces();
  ASSERT_EQ(faces->size, 1u);
  GRPFACE* face = faces->data[0];
  // Positions, normals through NormalsIndex (0, 1, 0), UVs by vertex.
  float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  float normals[3][3] = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}};
  float uvs[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  // Each corner is looked up by kind and number. A missing normal or UV gives a null point and
  // stops the test before it is read.
  for (int k = 0; k < 3; k++)
  {
    const GRPPOINT* p = face->GetPoint(GRPFACE_KIND_POSITION, k);
    const GRPPOINT* n = face->GetPoint(GRPFACE_KIND_NORMAL, k);
    const GRPPOINT* t = face->GetPoint(GRPFACE_KIND_TEXCOORD, k);
    ASSERT_TRUE(p && n && t);
    EXPECT_EQ(p->x, positions[k][0]);
    EXPECT_EQ(p->y, positions[k][1]);
    EXPECT_EQ(n->y, normals[k][1]) << k;
    EXPECT_EQ(n->z, normals[k][2]) << k;
    EXPECT_EQ(t->x, uvs[k][0]);
    EXPECT_EQ(t->y, uvs[k][1]);
  }
  GRPNODE* model = element->GetNode();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(*model->GetName() == "Model::Tri");
  EXPECT_EQ(model->GetPosition()->x, 1.5f);
  EXPECT_EQ(model->GetScale()->y, 2.0f);
  GRPNODE* group = model->GetAttachedTo();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(*group->GetName() == "Model::Group");
  EXPECT_EQ(group->GetRotation()->y, 90.0f);
  EXPECT_EQ(group->GetAttachedTo(), object->GetRootNode());
  EXPECT_TRUE(*object->GetRootNode()->GetName() == "RootObject");
  // Original / unit scale factor.
  EXPECT_EQ(object->GetRootNode()->GetScale()->x, 0.5f);
  EXPECT_EQ(object->GetUpAxis(), 1);
  ASSERT_NE(model->GetMaterial(), nullptr);
  EXPECT_TRUE(*model->GetMaterial()->GetName() == "Material::Red");
  EXPECT_EQ(model->GetMaterial()->GetAttributes()->GetDiffuseColor()->GetRed(), 1.0f);
  // A Maya file: its models are placed by translation, rotation and scale
  // (T x Rpre x R x Rpost^-1 x S, no pre or post rotation here) under the
  // root's unit scale.
  EXPECT_EQ(model->GetTransformMode(), GRPNODE_TRANSFORMMODE_FBX);
  // Parents come before children, and the local matrices are rebuilt before the world matrix is
  // asked for.
  for (GRPNODE* node : {object->GetRootNode(), group, model})
    node->Update();
  model->UpdateWorldMatrix();
  glm::mat4 groupLocal = Euler(glm::vec3(0, 90, 0));
  glm::mat4 modelLocal =
      glm::translate(glm::mat4(1.0f), glm::vec3(1.5f, 2, 3)) * glm::scale(glm::mat4(1.0f), glm::vec3(2));
  ExpectMatrix(*group->GetLocalMatrix(), groupLocal, "Model::Group local");
  ExpectMatrix(*model->GetLocalMatrix(), modelLocal, "Model::Tri local");
  // The root's scale of 0.5 and the model's of 2 cancel out, so the triangle keeps its size in the
  // world while its position is halved.
  ExpectMatrix(*model->GetWorldMatrix(), glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * groupLocal * modelLocal,
               "Model::Tri world");
  // The object from Load belongs to the caller.
  delete object;
  GRPFILE3D::RegisterReader("fbx", nullptr);
}

TEST(GRPFILE3DFBX, RefusedFilesKeepTheTarget)
{
  std::string deep = std::string(HEADER);
  // 200 blocks are opened and none is closed, which must end in a refusal and not in unbounded
  // nesting.
  for (int k = 0; k < 200; k++)
    deep += "A: {\n";
  struct CASE
  {
    const char* name;
    // A std::string can hold the NUL bytes of the binary case. Its first part is built with the
    // explicit length 23, since a plain char pointer would end at the first NUL.
    std::string text;
    // Part of the one log line that the refusal must write, next to the file's name.
    const char* reason;
  } cases[] = {
      {"empty", "", "no FBX 7 text header"},
      {"binary", std::string("Kaydara FBX Binary  \0\x1a\0", 23) + "\xe8\x1c\0\0", "no FBX 7 text header"},
      {"FBX 6", "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tOtherFlags:  {\n\t}\n}\n"
                "Objects:  {\n\tModel: \"Model::A\", \"Mesh\" {\n\t\tProperties60:  {\n"
                "\t\t\tProperty: \"Lcl Translation\", \"Lcl Translation\", \"A+\",0,0,0\n\t\t}\n\t}\n}\n",
       "no FBX 7 text header"},
      {"no links", std::string(HEADER) + "Objects:  {\n}\nConnections:  {\n}\n", "no \"Connections\""},
      {"no objects", std::string(HEADER) + "Connections:  {\n\tC: \"OO\",1,0\n}\n", "no \"Objects\""},
      {"too deep", deep, "nested too deeply"},
  };
  for (const CASE& c : cases)
  {
    GRPFILE3DFBX reader;
    GRPOBJECT object;
    // Put in before the load to show that a refused file neither removes nor replaces what the
    // target already held.
    GRPELEMENT* mine = object.CreateElement();
    reader.SetObject(&object);
    LOGCAPTURE log;
    EXPECT_EQ(reader.LoadText(c.text, u"bad.fbx"), nullptr) << c.name;
    ASSERT_EQ(log.GetLines().size(), 1u) << c.name;
    const LOGCAPTURE::LINE& line = log.GetLines()[0];
    EXPECT_EQ(line.source, "GRPFILE3DFBX::Load");
    EXPECT_NE(line.message.find(c.reason), std::string::npos) << c.name << ": " << line.message;
    EXPECT_NE(line.message.find("bad.fbx"), std::string::npos) << line.message;
    ASSERT_EQ(object.GetElements()->size, 1u) << c.name;
    EXPECT_EQ(object.GetElements()->data[0], mine);
  }
}

TEST(GRPFILE3DFBX, BoundedGeometry)
{
  const char* points = "0,0,0,1,0,0,0,1,0";
  // A triangle has three corners, but NormalsIndex has two entries, so the last corner has no
  // normal to look up.
  std::string normalsIndexed = "\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                               "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
                               "\t\t\tNormals: *3 {\n\t\t\t\ta: 0,0,1\n\t\t\t}\n"
                               "\t\t\tNormalsIndex: *2 {\n\t\t\t\ta: 0,0\n\t\t\t}\n\t\t}\n";
  // The last corner asks for UV 5 while the file holds a single UV pair.
  std::string uvShort = "\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
                        "\t\t\tUV: *2 {\n\t\t\t\ta: 0,0\n\t\t\t}\n"
                        "\t\t\tUVIndex: *3 {\n\t\t\t\ta: 0,0,5\n\t\t\t}\n\t\t}\n";
  struct CASE
  {
    const char* name;
    std::string geometry;
    uint32_t elements;
    // A negative index closes the polygon and stands for its bitwise complement: -3 is point 2,
    // while -8 is point 7, past the three points given. Such a face is dropped but its element
    // stays, whereas a list that forms no triangle gives no element. The count of 4,000,000,000 is
    // not believed: the nine numbers that follow still make one face.
    uint32_t faces;
  } cases[] = {
      {"triangle", Triangle(points, "0,1,-3"), 1, 1},
      {"two indices", Triangle(points, "0,1"), 0, 0},
      {"quad", Triangle(points, "0,1,2,-1"), 0, 0},
      {"index past the points", Triangle(points, "0,1,-8"), 1, 0},
      {"short NormalsIndex", Triangle(points, "0,1,-3", normalsIndexed), 1, 0},
      {"UVIndex past UV", Triangle(points, "0,1,-3", uvShort), 1, 0},
      {"negative count", "\tGeometry: 1, \"Geometry::T\", \"Mesh\" {\n\t\tVertices: *-5 {\n\t\t\ta: 1,2,3\n\t\t}\n"
                         "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n", 1, 0},
      {"huge count", "\tGeometry: 1, \"Geometry::T\", \"Mesh\" {\n\t\tVertices: *4000000000 {\n\t\t\ta: "
                     "0,0,0,1,0,0,0,1,0\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n", 1, 1},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    LOADED loaded(Scene(c.geometry));
    // Bad geometry costs the face or the element but does not refuse the file.
    ASSERT_EQ(loaded.result, loaded.object) << c.name;
    EXPECT_EQ(loaded.object->GetElements()->size, c.elements) << c.name;
    EXPECT_EQ(loaded.Faces(), c.faces) << c.name;
  }
}

TEST(GRPFILE3DFBX, LinkCyclesAreSkipped)
{
  std::string models = "\tModel: 1, \"Model::A\", \"Null\" {\n\t}\n\tModel: 2, \"Model::B\", \"Null\" {\n\t}\n";
  // Links are taken in file order. The first puts A under B; the second would put B under A and
  // close a circle, and the third would put A under itself, so both are refused.
  LOADED loaded(Scene(models, "\tC: \"OO\",1,2\n\tC: \"OO\",2,1\n\tC: \"OO\",1,1\n"));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPNODE* a = loaded.object->GetNode(u"Model::A");
  GRPNODE* b = loaded.object->GetNode(u"Model::B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetAttachedTo(), b);
  // Its one parent link refused, B hangs under the root.
  EXPECT_EQ(b->GetAttachedTo(), loaded.object->GetRootNode());
}

TEST(GRPFILE3DFBX, EveryPrefixOfTheFixtures)
{
  // Truncated files never crash (ASan); a refused one leaves the target.
  // The skinned file comes from tools/fbx/fbxclassic.py.
  for (const char* name : {"triangle.fbx", "skinned-classic.fbx"})
  {
    std::string text = ImportFixture(name);
    // Without this check a fixture that came back empty would let the loop pass with almost
    // nothing tested.
    ASSERT_GT(text.size(), 100u);
    // Both ends are included: the empty text and the whole file.
    for (size_t size = 0; size <= text.size(); size++)
    {
      LOGCAPTURE log;
      // The object is built and deleted again for every length, so a leak or double delete after a
      // half-finished load shows up at that length.
      LOADED loaded(text.substr(0, size));
      EXPECT_TRUE(loaded.result == nullptr || loaded.result == loaded.object);
    }
  }
}

TEST(GRPFILE3DFBX, GeneratedSkinnedModelPlays)
{
  // Two bones, a skin of two clusters, and "Arm" turning 90 degrees about z
  // in one second (frame 30).
  LOADED loaded(ImportFixture("skinned-classic.fbx"));
  ASSERT_EQ(loaded.result, loaded.object);
  ASSERT_EQ(loaded.object->GetElements()->size, 1u);
  // The cast gives null for a missing skin as well as for one of another class, so one check
  // covers both.
  auto* skin = dynamic_cast<GRPSKIN*>(loaded.object->GetElements()->data[0]->GetSkin());
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetClusters()->size, 2u);
  ASSERT_NE(skin->GetPose(), nullptr);
  EXPECT_EQ(skin->GetPose()->GetNodes()->size, 3u);
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(loaded.object->GetAnimationControl());
  ASSERT_TRUE(control && control->GetStack(0));
  GRPNODE* arm = loaded.object->GetNode(u"Model::Arm");
  ASSERT_NE(arm, nullptr);
  // The last frame is tested before the middle one, so the second call also has to move the
  // animation backwards. Frame 15 is half of 30 and gives half of 90 degrees.
  control->StopAllAtFrame(30);
  EXPECT_NEAR(arm->GetRotation()->z, 90.0f, 0.01f);
  control->StopAllAtFrame(15);
  EXPECT_NEAR(arm->GetRotation()->z, 45.0f, 0.01f);
}

TEST(GRPFILE3DFBX, ParentLinksRefuseCyclesInDeepChains)
{
  // Each case brings its own text and its own check of the resulting parents; the trace names the
  // case if one fails.
  for (const PARENTLINKS& c : ParentLinkCases())
  {
    SCOPED_TRACE(c.name);
    LOADED loaded(c.Text());
    ASSERT_EQ(loaded.result, loaded.object);
    c.Expect(loaded.object);
  }
}
