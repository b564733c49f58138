// The FBX model reader over small files written here and the shared
// fixtures: node tree, arrays, refusals, kinds, models, cameras, lights and
// meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/grpshape.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpspline.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
// Small FBX texts are fed through the reader and the resulting nodes, cameras, lights, meshes and
// shapes are compared with values worked out by hand or with another reader's result. The tests
// work at two depths: LOADED runs a whole load into a fresh object and keeps both the object and
// the returned pointer, while TREE cuts text into nodes so that the array, kind, geometry and
// shape functions can be called directly. Targets are prepared and handed over with SetObject
// before LoadText. LOADED also drops the material library instance when it goes; several tests
// that drive a bare reader do that themselves at their end.
struct LOADED
{
  GRPMODELFBX reader;
  // Owned here whether or not the load succeeds. It is deleted in the destructor body, so it is
  // gone before the reader member is destroyed.
  GRPOBJECT* object = new GRPOBJECT();
  // Either an alias of object or null when the file was refused, so it must not be deleted
  // separately.
  GRPOBJECT* result = nullptr;
  explicit LOADED(std::string_view text)
  {
    reader.SetObject(object);
    result = reader.LoadText(text, u"test.fbx");
  }
  ~LOADED()
  {
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
  }
  // Gives null when the load made fewer elements than asked for, so a test can ask for an element
  // without checking the list first. An element that has no mesh gives null too.
  GRPMESH* Mesh(uint32_t element = 0)
  {
    return object->GetElements()->size > element ? object->GetElements()->data[element]->GetMesh() : nullptr;
  }
  // Returns -1 for an absent element or mesh, which keeps that case apart from a mesh that exists
  // and has 0 vertices. The "two corners" case of the Meshes test depends on this difference.
  int32_t Vertices(uint32_t element = 0) { return Mesh(element) ? Mesh(element)->GetVertexCount() : -1; }
  // Points at the first float of one vertex record: record 2 starts 2 * GRPMESH_VERTEX_FLOATS
  // floats into the data. An index at or past the vertex count gives null; the lower end is not
  // checked, so the index must not be negative.
  const float* Vertex(int32_t index, uint32_t element = 0)
  {
    GRPMESH* mesh = Mesh(element);
    return mesh && index < mesh->GetVertexCount() ? mesh->GetVertexData() + index * GRPMESH_VERTEX_FLOATS
                                                  : nullptr;
  }
};

// The nodes one level of text cuts into.
struct TREE
{
  GRPMODELFBX reader;
  FBXNODE root;
  // The parameter hides the member of the same name, so the body has to say this->text. What gets
  // parsed is the member copy, because the nodes keep string views and the argument is often a
  // temporary that dies at the end of the declaration. The member is declared last but is already
  // built when the constructor body runs.
  explicit TREE(const std::string& text) : text(text)
  {
    reader.ParseBody(this->text.data(), this->text.data() + this->text.size(), &root);
  }
  std::string text;
};

// Brackets around each value keep empty ones visible and show where values were split: the values
// A, an empty one and B give "[A][][B]", while a node without values gives an empty string.
std::string Join(const std::vector<std::string_view>& values)
{
  std::string out;
  for (std::string_view value : values)
    out += "[" + std::string(value) + "]";
  return out;
}

// Writes one layer block of a geometry. The mapping says what a value belongs to (ByPolygonVertex
// a corner, ByVertice a control point, AllSame the whole mesh), and the reference says whether
// values are taken in order (Direct) or through an index array (IndexToDirect). The arrays text is
// pasted in as it is, so an IndexToDirect caller has to supply both arrays.
std::string Layer(const char* element, const char* mapping, const char* reference, const std::string& arrays)
{
  return std::string("\t\t") + element + ": 0 {\n\t\t\tMappingInformationType: \"" + mapping +
         "\"\n\t\t\tReferenceInformationType: \"" + reference + "\"\n" + arrays + "\t\t}\n";
}

// Polygons are written the FBX way: the last corner of each is stored as -(index) - 1, which both
// ends the polygon and carries the index. "0,1,-3" is thus the one triangle 0, 1, 2, and
// "0,1,2,-4" the quad 0, 1, 2, 3.
std::string Mesh(uint64_t id, const std::string& points, const std::string& polygons, const std::string& layers = "")
{
  return Object("Geometry", id, "Geometry::M", "Mesh", "",
                Array("Vertices", points) + Array("PolygonVertexIndex", polygons) + layers);
}

// The triangles of a mesh as sorted corner positions (order free).
std::vector<std::array<float, 9>> Triangles(GRPMESH* mesh)
{
  // Corners are fetched through the index data, so a mesh with shared vertices and one with flat
  // records give the same list. The corners inside a triangle keep their order, so a changed
  // winding or starting corner still counts as a difference. A null mesh gives an empty list.
  std::vector<std::array<float, 9>> out;
  const float* v = mesh ? mesh->GetVertexData() : nullptr;
  const int32_t* index = mesh ? mesh->GetIndexData() : nullptr;
  // Requiring t + 2 to be inside the index count leaves out an incomplete triangle at the end
  // instead of reading past the data.
  for (int32_t t = 0; v && index && t + 2 < mesh->GetIndexCount(); t += 3)
  {
    std::array<float, 9> corners;
    for (int k = 0; k < 3; k++)
      for (int c = 0; c < 3; c++)
        corners[(size_t)(k * 3 + c)] = v[index[t + k] * GRPMESH_VERTEX_FLOATS + c];
    out.push_back(corners);
  }
  // Sorting compares the nine floats from left to right, which makes two lists comparable with ==.
  // Duplicates stay in, so a triangle drawn twice does not match one drawn once.
  std::sort(out.begin(), out.end());
  return out;
}
} // namespace

// Each case parses one level and looks closely at the first node, while the count shows whether
// the cut ended in the right place. In "braces in quotes", for example, a brace inside a string
// must neither open nor close a block, or C would be swallowed and the count would be 1 instead of
// 2.
TEST(GRPMODELFBX, NodeTreeCutsLines)
{
  struct CASE
  {
    const char* name;
    std::string text;
    size_t count;
    std::string firstName;
    std::string firstValues;
    // The text between the braces, without the line end after the opening brace and without the
    // first line's indent, but with the last line feed kept. When the closing brace never comes,
    // as in "truncated body", it runs to the end of the text.
    std::string firstBody;
  } cases[] = {
      {"model line", "Model: 12345, \"Model::Box\", \"Mesh\" {\n\tVersion: 232\n}\n", 1, "Model:",
       "[12345][Model::Box][Mesh]", "Version: 232\n"},
      {"CR LF", "P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,2,2\r\nNext: 1\r\n", 2, "P:",
       "[Lcl Scaling][Lcl Scaling][][A][2][2][2]", ""},
      {"comment first", "; a comment: with a colon\n;another\nKey: 1\n", 1, "Key:", "[1]", ""},
      {"blank after brace", "Vertices: *3 {\n\ta: 1,2,3\n} \nNext: 2\n", 2, "Vertices:", "[*3]", "a: 1,2,3\n"},
      {"no final line feed", "A: {\n\tB: 1\n}", 1, "A:", "", "B: 1\n"},
      {"truncated body", "Objects: {\n\tModel: 1 {\n\t\tX: 2", 1, "Objects:", "", "Model: 1 {\n\t\tX: 2"},
      {"stray brace", "}\nKey: 3\n", 1, "Key:", "[3]", ""},
      {"braces in quotes", "A: \"x{\" {\n\tB: \"}\"\n}\nC: 1\n", 2, "A:", "[x{]", "B: \"}\"\n"},
      {"continuation line", ", \"abc\"\n", 1, "", "[abc]", ""},
  };
  for (const CASE& c : cases)
  {
    TREE tree(c.text);
    // An assertion rather than an expectation, because the next line reads children[0].
    ASSERT_EQ(tree.root.children.size(), c.count) << c.name;
    FBXNODE* first = tree.root.children[0];
    EXPECT_EQ(first->name, c.firstName) << c.name;
    EXPECT_EQ(Join(first->values), c.firstValues) << c.name;
    // The body is a pointer with a length rather than a terminated string, so the length has to be
    // passed along. A node without a block may have a null body, which is replaced by an empty
    // string here.
    EXPECT_EQ(std::string(first->body ? first->body : "", (size_t)first->bodyLength), c.firstBody) << c.name;
  }
  // Children are cut only when asked, once.
  TREE tree("A: {\n\tB: {\n\t\tC: 1\n\t}\n}\n");
  FBXNODE* a = tree.root.children[0];
  EXPECT_TRUE(a->children.empty());
  // The second call must change nothing: if it cut the body again, B would be listed twice and the
  // size check below would see 2.
  tree.reader.ParseNode(a);
  tree.reader.ParseNode(a);
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_TRUE(a->children[0]->children.empty());
  // B was never passed to ParseNode and had no children a line earlier, so finding C here shows
  // that FindChild cuts a node's body itself when it needs to.
  EXPECT_EQ(tree.reader.FindChild(a->children[0], "C:")->GetValue(0), "1");
}

// The number after the star is no more than a hint: the result has as many entries as the text has
// numbers, whether the count is too small, too large, negative or not a number. An entry that
// cannot be read becomes 0 and keeps its place, so "1,x,3" still has 3 at position 2. Exponents
// are held at 308 either way, which turns 1e999 into 1e308 and 1e-999 into 1e-308.
TEST(GRPMODELFBX, ArrayReaders)
{
  struct CASE
  {
    const char* name;
    std::string text;
    std::vector<double> expected;
  } cases[] = {
      {"plain", "V: *6 {\n a: 1,2.5,-3e-2,0,0,1\n}\n", {1, 2.5, -0.03, 0, 0, 1}},
      {"exporter forms", "V: *5 {\n a: 1E2,2e+1,.5,-.25,+3\n}\n", {100, 20, 0.5, -0.25, 3}},
      {"over lines", "V: *4 {\n a: 1,2,\n3,\r\n 4\n}\n", {1, 2, 3, 4}},
      {"fewer numbers", "V: *5 {\n a: 1,2\n}\n", {1, 2}},
      {"more numbers", "V: *1 {\n a: 1,2,3\n}\n", {1, 2, 3}},
      {"huge count", "V: *4000000000 {\n a: 7\n}\n", {7}},
      {"negative count", "V: *-3 {\n a: 1,2,3\n}\n", {1, 2, 3}},
      {"count nan", "V: *nan {\n a: 1,2,3\n}\n", {1, 2, 3}},
      {"not a number", "V: *3 {\n a: 1,x,3\n}\n", {1, 0, 3}},
      {"exponent clamp", "V: *2 {\n a: 1e999,1e-999\n}\n", {1e308, 1e-308}},
  };
  for (const CASE& c : cases)
  {
    TREE tree(c.text);
    FBXNODE* node = tree.root.children[0];
    // The array readers are static and take a node that was not passed to ParseNode, so they work
    // from the cut line alone.
    std::vector<double> read = GRPMODELFBX::ReadDoubleArray(node);
    // The sizes have to agree before the loop below indexes both lists with the same k.
    ASSERT_EQ(read.size(), c.expected.size()) << c.name;
    for (size_t k = 0; k < read.size(); k++)
      EXPECT_DOUBLE_EQ(read[k], c.expected[k]) << c.name << " " << k;
  }
  TREE tree("I: *3 {\n a: 0,1,-3\n}\nT: *2 {\n a: 46186158000,-1\n}\n");
  EXPECT_EQ(GRPMODELFBX::ReadIntArray(tree.root.children[0]), (std::vector<int32_t>{0, 1, -3}));
  // 46186158000 is larger than a 32-bit integer can hold, so this fails if the number passes
  // through int32_t on its way.
  EXPECT_EQ(GRPMODELFBX::ReadInt64Array(tree.root.children[1]), (std::vector<int64_t>{46186158000LL, -1}));
  // The same text read as unsigned: -1 wraps round to the largest 64-bit value instead of being
  // refused or read as 0.
  EXPECT_EQ(GRPMODELFBX::ReadUInt64Array(tree.root.children[1]), (std::vector<uint64_t>{46186158000ULL, UINT64_MAX}));
  // A short matrix stays identity.
  TREE matrix("M: *16 {\n a: 2,0,0\n}\nN: *16 {\n a: 2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1\n}\n");
  GRPMATRIX shortOne, full;
  // The call reports true even though three numbers cannot fill a matrix. The 2 at the front of
  // the text must not reach m[0], which shows that a partial list is not copied in.
  EXPECT_TRUE(matrix.reader.ReadMatrix(matrix.root.children[0], matrix.root.children[0], shortOne));
  EXPECT_EQ(shortOne.m[0], 1.0f);
  EXPECT_TRUE(matrix.reader.ReadMatrix(matrix.root.children[1], matrix.root.children[1], full));
  EXPECT_EQ(full.m[0], 2.0f);
  // The sixteen numbers keep the order of the file: entries 12 to 15 are 1, 2, 3, 1, so m[13] is
  // 2, the y of the translation.
  EXPECT_EQ(full.m[13], 2.0f);
}

// A refusal has to be decided before the target is touched. Each target therefore starts with an
// element and a named root node, and both must still be there afterwards with the same node count.
TEST(GRPMODELFBX, RefusedFilesKeepTheTarget)
{
  std::string objects = "Objects:  {\n\tModel: 1, \"Model::A\", \"Null\" {\n\t}\n}\n";
  struct CASE
  {
    const char* name;
    std::string text;
    // A piece of the expected log message rather than the whole of it. The "FBX 6" text carries a
    // valid Objects section, so its version alone is what gets it refused.
    const char* reason;
  } cases[] = {
      {"empty", "", "empty file"},
      {"only comments", "; FBX 7.4.0 project file\n; nothing\n", "empty file"},
      {"binary", std::string("Kaydara FBX Binary  \0\x1a\0", 23) + "\xe8\x1c\0\0", "binary"},
      {"FBX 6", "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\n" + objects,
       "FBXVersion"},
      {"no objects", "FBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nConnections:  {\n\tC: \"OO\",1,0\n}\n",
       "no \"Objects\""},
  };
  for (const CASE& c : cases)
  {
    GRPMODELFBX reader;
    GRPOBJECT object;
    GRPELEMENT* mine = object.CreateElement();
    object.SetRootNode(object.CreateNode());
    object.GetRootNode()->SetName(u"Mine");
    // Counted after the root node has been made and before the load, so a node added by the
    // refused load would show up as a difference.
    uint32_t nodes = object.GetNodes()->size;
    reader.SetObject(&object);
    LOGCAPTURE log;
    EXPECT_EQ(reader.LoadText(c.text, u"bad.fbx"), nullptr) << c.name;
    // Exactly one line: a refusal is reported once, and the checks below read entry 0.
    ASSERT_EQ(log.GetLines().size(), 1u) << c.name;
    const LOGCAPTURE::LINE& line = log.GetLines()[0];
    EXPECT_EQ(line.source, "GRPMODELFBX::Load");
    EXPECT_NE(line.message.find(c.reason), std::string::npos) << c.name << ": " << line.message;
    EXPECT_NE(line.message.find("bad.fbx"), std::string::npos) << line.message;
    ASSERT_EQ(object.GetElements()->size, 1u) << c.name;
    EXPECT_EQ(object.GetElements()->data[0], mine);
    EXPECT_TRUE(*object.GetRootNode()->GetName() == "Mine") << c.name;
    EXPECT_EQ(object.GetNodes()->size, nodes) << c.name;
  }
}

TEST(GRPMODELFBX, FrontEndLogsFailedLoads)
{
  IMPORTFOLDER folder;
  // The length is given because the header contains zero bytes; without it the string would end at
  // the first one. The 23 bytes are the 20 characters up to the second space, followed by the
  // bytes 0, 0x1a and 0.
  folder.Write("binary.fbx", std::string("Kaydara FBX Binary  \0\x1a\0", 23));
  folder.Write("good.fbx", File(Object("Model", 1, "Model::A", "Null"), OO(1, 0)));
  GRPMODELFBX::Register();
  GRPMODEL model;
  LOGCAPTURE log;
  EXPECT_EQ(model.Load(u"binary.fbx", 0), nullptr);
  EXPECT_TRUE(log.Has("Loading Failed! binary.fbx", "GRPMODEL::Load"));
  // The object the failed load made is freed; the next load makes another.
  EXPECT_EQ(model.GetObject(), nullptr);
  GRPOBJECT* made = model.Load(u"folder/good.fbx", 0);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetNode(u"Model::A"), nullptr);
  // After a successful load the caller owns the object, so the test deletes it. The failed load
  // above left nothing to delete.
  delete made;
}

TEST(GRPMODELFBX, SectionsAreFoundByName)
{
  // Extra header blocks, a missing "References" or "Takes", comments
  // between sections and "GlobalSettings" after "Objects" read alike.
  std::string objects = "Objects:  {\n" + Object("Model", 1, "Model::A", "Null", P("Lcl Translation", "", "1,2,3")) +
                        "}\n";
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UnitScaleFactor", "double", "4") + "\t}\n}\n";
  std::string links = "Connections:  {\n" + OO(1, 0) + "}\n";
  std::string head = "FBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n";
  // The three files hold the same model, link and unit in different surroundings. In the last one
  // the settings come after the objects and links that they affect, so a reader that applied the
  // unit while walking the sections in file order would get the root's scale wrong.
  std::string files[] = {
      head + settings + "Documents:  {\n}\nReferences:  {\n}\nDefinitions:  {\n}\n" + objects + links +
          "Takes:  {\n}\n",
      head + "FileId: \"x\"\nCreationTime: \"now\"\nCreator: \"me\"\n" + settings + objects + links,
      head + objects + "; between\n" + links + settings,
  };
  for (const std::string& text : files)
  {
    LOADED loaded(text);
    ASSERT_EQ(loaded.result, loaded.object);
    GRPNODE* a = loaded.object->GetNode(u"Model::A");
    ASSERT_NE(a, nullptr);
    // The translation stays in the file's own units. A unit factor of 4 is kept on the object and
    // applied once, as a scale of 1 / 4 = 0.25 on the root node.
    EXPECT_EQ(a->GetPosition()->y, 2.0f);
    EXPECT_EQ(a->GetAttachedTo(), loaded.object->GetRootNode());
    EXPECT_FLOAT_EQ(loaded.object->GetUnitScaleFactor(), 4.0f);
    EXPECT_FLOAT_EQ(loaded.object->GetRootNode()->GetScale()->x, 0.25f);
  }
}

// The kind follows from the key of the line together with its last string: "Model" gives 1 for
// "Mesh" but 4 for "Camera". Names are compared with their case, so "model" gives 0, as does a key
// or a deformer or geometry type that is not known.
TEST(GRPMODELFBX, ObjectKinds)
{
  struct CASE
  {
    const char* line;
    int32_t kind;
  } cases[] = {
      {"AnimationCurve: 1, \"AnimCurve::\", \"\"", 17},     {"AnimationCurveNode: 1, \"AnimCurveNode::T\", \"\"", 16},
      {"Model: 1, \"Model::A\", \"Null\"", 1},              {"Model: 1, \"Model::A\", \"Mesh\"", 1},
      {"Model: 1, \"Model::A\", \"Line\"", 1},              {"Model: 1, \"Model::A\", \"Camera\"", 4},
      {"Model: 1, \"Model::A\", \"Light\"", 5},             {"Model: 1, \"Model::A\", \"LimbNode\"", 25},
      {"Model: 1, \"Model::A\", \"Root\"", 1},              {"Material: 1, \"Material::M\", \"\"", 13},
      {"Texture: 1, \"Texture::T\", \"\"", 12},             {"Video: 1, \"Video::V\", \"Clip\"", 18},
      {"Geometry: 1, \"Geometry::G\", \"Mesh\"", 11},       {"Geometry: 1, \"Geometry::G\", \"Shape\"", 23},
      {"Geometry: 1, \"Geometry::G\", \"Line\"", 31},       {"Geometry: 1, \"Geometry::G\", \"NurbsCurve\"", 0},
      {"NodeAttribute: 1, \"N::\", \"Null\"", 10},          {"NodeAttribute: 1, \"N::\", \"Limb\"", 9},
      {"NodeAttribute: 1, \"N::\", \"LimbNode\"", 26},      {"NodeAttribute: 1, \"N::\", \"Camera\"", 8},
      {"NodeAttribute: 1, \"N::\", \"Light\"", 7},          {"Deformer: 1, \"D::\", \"BlendShape\"", 19},
      {"Deformer: 1, \"D::\", \"BlendShapeChannel\"", 21}, {"Deformer: 1, \"D::\", \"Skin\"", 20},
      {"Deformer: 1, \"D::\", \"Cluster\"", 22},            {"Deformer: 1, \"D::\", \"Other\"", 0},
      {"AnimationLayer: 1, \"L::\", \"\"", 14},             {"AnimationStack: 1, \"S::\", \"\"", 15},
      {"Pose: 1, \"Pose::P\", \"BindPose\"", 27},           {"CollectionExclusive: 1, \"C::\", \"\"", 30},
      {"model: 1, \"Model::A\", \"Null\"", 0},              {"Something: 1, \"X\", \"Mesh\"", 0},
  };
  for (const CASE& c : cases)
  {
    // The table holds bare lines; an empty block is added here so that each one is cut into a node
    // like an object of a real file.
    TREE tree(c.line + std::string(" {\n}\n"));
    EXPECT_EQ(tree.reader.GetObjectKind(tree.root.children[0]), c.kind) << c.line;
  }
}

TEST(GRPMODELFBX, ModelsAndWorldMatrices)
{
  // The FBX transform: T x Rpre x R x Rpost^-1 x Soff x S, the geometric
  // transform apart.
  std::string a = Object(
      "Model", 10, "Model::A", "Null",
      P("Lcl Translation", "Lcl Translation", "1,2,3") + P("Lcl Rotation", "Lcl Rotation", "10,20,30") +
          P("Lcl Scaling", "Lcl Scaling", "2,1,0.5") + P("RotationActive", "bool", "1") +
          P("PreRotation", "Vector3D", "-90,0,0") + P("PostRotation", "Vector3D", "0,45,15") +
          P("GeometricTranslation", "Vector3D", "0,0,4") +
          P("GeometricRotation", "Vector3D", "0,90,0") + P("GeometricScaling", "Vector3D", "3,3,3") +
          P("ScalingOffset", "Vector3D", "0.5,0,-1") + P("InheritType", "enum", "1") +
          P("Visibility", "Visibility", "0") + P("UserMask", "KString", "\"early\"") +
          P("UserValue", "Number", "\"2.5\"") + P("UserMask", "KString", "\"m\"") +
          P("align", "KString", "\"center\"") + P("color", "ColorRGB", "0.5,0.25,1"));
  std::string b = Object("Model", 11, "Model::B", "Null", P("Lcl Translation", "Lcl Translation", "0,5,0"));
  std::string c = Object("Model", 12, "Model::C", "Null", P("Visibility", "Visibility", "1"));
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UnitScaleFactor", "double", "0") + "\t}\n}\n";
  // Model C is linked to the root twice on purpose; the repeated line must not disturb the load.
  LOADED loaded(File(a + b + c, OO(10, 0) + OO(11, 10) + OO(12, 0) + OO(12, 0), "Blender", settings));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPNODE* na = loaded.object->GetNode(u"Model::A");
  GRPNODE* nb = loaded.object->GetNode(u"Model::B");
  GRPNODE* nc = loaded.object->GetNode(u"Model::C");
  ASSERT_TRUE(na && nb && nc);
  EXPECT_EQ(na->GetTransformMode(), GRPNODE_TRANSFORMMODE_FBX);
  EXPECT_EQ(na->GetID(), 10);
  EXPECT_EQ(nb->GetAttachedTo(), na);
  // Parents come before children, because B's world matrix is built from A's, and A's from the
  // root's.
  for (GRPNODE* node : {loaded.object->GetRootNode(), na, nb})
    node->Update();
  nb->UpdateWorldMatrix();
  glm::mat4 r = Euler(glm::vec3(-90, 0, 0)) * Euler(glm::vec3(10, 20, 30)) * glm::inverse(Euler(glm::vec3(0, 45, 15)));
  // The pivots and the rotation offset are left out because this model does not set them, which
  // makes their matrices identity. The next test covers them.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * r *
                    glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, -1)) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 0.5f));
  EXPECT_EQ(na->GetInheritType(), 1u);
  // B's world matrix is A's local matrix times B's own translation. A's geometric scale of 3 must
  // not appear in it: that transform belongs to what A itself draws and is not passed on to
  // children.
  ExpectMatrix(*nb->GetWorldMatrix(), local * glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0)), "world");
  ExpectMatrix(*na->GetGeometricMatrix(),
               glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4)) * Euler(glm::vec3(0, 90, 0)) *
                   glm::scale(glm::mat4(1.0f), glm::vec3(3)),
               "geometric");
  EXPECT_EQ(na->GetVisibility(), 0.0);
  EXPECT_EQ(nc->GetVisibility(), 1.0);
  GRPUSERDATACONTAINER* data = na->GetUserData();
  ASSERT_NE(data->Get(u"UserValue"), nullptr);
  EXPECT_TRUE(*data->Get(u"UserValue") == "2.5");
  ASSERT_NE(data->Get(u"UserMask"), nullptr);
  // The property appears twice in the file, first as "early" and then as "m"; the later one wins.
  EXPECT_TRUE(*data->Get(u"UserMask") == "m");
  // The file writes "align" in lower case, but the value is stored under "Align".
  ASSERT_NE(data->Get(u"Align"), nullptr);
  EXPECT_TRUE(*data->Get(u"Align") == "center");
  EXPECT_FLOAT_EQ(na->GetAttributes()->GetDiffuseColor()->GetGreen(), 0.25f);
  EXPECT_EQ(nb->GetUserData()->Get(u"UserValue"), nullptr);
  // A unit factor of 0 counts as 1.
  EXPECT_FLOAT_EQ(loaded.object->GetRootNode()->GetScale()->x, 1.0f);
  EXPECT_TRUE(*loaded.object->GetRootNode()->GetName() == "Model::RootNode");
}

TEST(GRPMODELFBX, PivotsAndOffsetsTakePartInTheLocalMatrix)
{
  // The FBX transform written out: T x Roff x Rp x Rpre x R x Rpost^-1 x
  // Rp^-1 x Soff x Sp x S x Sp^-1.
  struct CASE
  {
    // The first two cases set two of the four vectors each, so a failure points at a pair. The
    // third sets all of them to uneven values, where a wrong order or sign cannot cancel out.
    glm::vec3 rotationOffset, rotationPivot, scalingOffset, scalingPivot;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 0}},
      {{0, 0, 3}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{0.5f, -1, 2}, {3, 0.25f, -2}, {-1, 4, 0.5f}, {2, -3, 1}},
  };
  auto vector = [](const glm::vec3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
  };
  auto move = [](const glm::vec3& v) { return glm::translate(glm::mat4(1.0f), v); };
  for (const CASE& c : cases)
  {
    std::string properties =
        P("Lcl Translation", "Lcl Translation", "1,2,3") + P("Lcl Rotation", "Lcl Rotation", "10,20,30") +
        P("Lcl Scaling", "Lcl Scaling", "2,1,0.5") + P("RotationActive", "bool", "1") +
        P("PreRotation", "Vector3D", "-90,0,0") + P("PostRotation", "Vector3D", "0,45,15") + P("RotationOffset", "Vector3D", vector(c.rotationOffset)) +
        P("RotationPivot", "Vector3D", vector(c.rotationPivot)) +
        P("ScalingOffset", "Vector3D", vector(c.scalingOffset)) +
        P("ScalingPivot", "Vector3D", vector(c.scalingPivot));
    SCOPED_TRACE(properties);
    // Has to exist before the load to catch its messages. The check that it stays empty shows that
    // pivots are handled without a warning.
    LOGCAPTURE log;
    LOADED loaded(File(Object("Model", 10, "Model::A", "Null", properties), OO(10, 0)));
    ASSERT_EQ(loaded.result, loaded.object);
    EXPECT_TRUE(log.GetLines().empty());
    GRPNODE* node = loaded.object->GetNode(u"Model::A");
    ASSERT_NE(node, nullptr);
    node->Update();
    glm::mat4 r = Euler(glm::vec3(-90, 0, 0)) * Euler(glm::vec3(10, 20, 30)) * glm::inverse(Euler(glm::vec3(0, 45, 15)));
    // Each pivot is applied before its operation and undone after it, so the pivot point itself
    // does not move. With a scaling pivot of 1 and an x scale of 2, x = 1 stays at 1 while x = 2
    // goes to (2 - 1) * 2 + 1 = 3.
    glm::mat4 local = move(glm::vec3(1, 2, 3)) * move(c.rotationOffset) * move(c.rotationPivot) * r *
                      glm::inverse(move(c.rotationPivot)) * move(c.scalingOffset) * move(c.scalingPivot) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 0.5f)) * glm::inverse(move(c.scalingPivot));
    ExpectMatrix(*node->GetLocalMatrix(), local, "local");
  }
}

TEST(GRPMODELFBX, ModelsAreFoundBeforeTheyAreMade)
{
  // A node of the target named like a model is used as it is; a connection
  // that would make a node its own ancestor is skipped, and a model left
  // without a parent by it hangs under the root.
  std::string objects = Object("Model", 1, "Model::Known", "Null", P("Lcl Translation", "", "7,7,7")) +
                        Object("Model", 2, "Model::A", "Null") + Object("Model", 3, "Model::B", "Null");
  GRPMODELFBX reader;
  GRPOBJECT object;
  GRPNODE* known = object.CreateNode();
  known->SetName(u"Model::Known");
  reader.SetObject(&object);
  // The links are taken in order: A goes under B, then B under A would close a ring and is
  // skipped, as is A under itself. B is left without a parent and ends up under the root.
  ASSERT_EQ(reader.LoadText(File(objects, OO(1, 0) + OO(2, 3) + OO(3, 2) + OO(2, 2)), u"a.fbx"), &object);
  EXPECT_EQ(object.GetNode(u"Model::Known"), known);
  // The file asks for 7, 7, 7, but a node that was there before the load keeps its own transform.
  EXPECT_EQ(known->GetPosition()->x, 0.0f);
  GRPNODE* a = object.GetNode(u"Model::A");
  GRPNODE* b = object.GetNode(u"Model::B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetAttachedTo(), b);
  EXPECT_EQ(b->GetAttachedTo(), object.GetRootNode());
  // A second load of the same file makes no second node.
  uint32_t nodes = object.GetNodes()->size;
  ASSERT_EQ(reader.LoadText(File(objects, OO(1, 0) + OO(2, 3)), u"a.fbx"), &object);
  EXPECT_EQ(object.GetNodes()->size, nodes);
  GRPMATERIALLIBRARY::DelInstance();
}

TEST(GRPMODELFBX, HeldNodesAreFoundByTheirNamesAtTheLoad)
{
  // The top and the models of a file are the target's nodes of their names
  // as the load begins (the last of a name), whatever was renamed in place
  // or deleted before it.
  std::string objects = Object("Model", 1, "Model::Known", "Null") + Object("Model", 2, "Model::Loose", "Null") +
                        Object("Model", 3, "Model::Child", "Null") + Object("Model", 9, "Model::RootNode", "Null") +
                        Object("Model", 10, "Model::UnderRoot", "Null");
  // Known hangs under the file's root, Child under Known, and UnderRoot under model 9, which has
  // the root's name. Loose has no link at all. Between them they show which node was taken as
  // Known and which as the top.
  const std::string file = File(objects, OO(1, 0) + OO(3, 1) + OO(10, 9));
  // The two nodes of the target that the load has to pick, noted by pointer because several nodes
  // can share a name.
  struct EXPECTED
  {
    GRPNODE* known;
    GRPNODE* top;
  };
  auto named = [](GRPOBJECT& object, const char16_t* name) {
    GRPNODE* node = object.CreateNode();
    node->SetName(name);
    return node;
  };
  struct CASE
  {
    const char* name;
    // Prepares the target before the load under test and returns the nodes that load must choose.
    // The reader is passed in as well because one case needs an earlier load with the same reader.
    std::function<EXPECTED(GRPOBJECT&, GRPMODELFBX&)> hold;
  } cases[] = {
      {"two of a name: the last",
       [&](GRPOBJECT& object, GRPMODELFBX&) {
         named(object, u"Model::Known");
         GRPNODE* known = named(object, u"Model::Known");
         named(object, u"Model::RootNode");
         return EXPECTED{known, named(object, u"Model::RootNode")};
       }},
      {"renamed in place to the name",
       [&](GRPOBJECT& object, GRPMODELFBX&) {
         GRPNODE* known = named(object, u"Model::Other");
         GRPNODE* top = named(object, u"Mine");
         // Writes into the name string directly instead of calling SetName, so the node is not
         // told of the change. The load must go by what the names say when it begins.
         known->GetName()->Set(u"Model::Known");
         top->GetName()->Set(u"Model::RootNode");
         return EXPECTED{known, top};
       }},
      {"the last renamed in place away",
       [&](GRPOBJECT& object, GRPMODELFBX&) {
         GRPNODE* known = named(object, u"Model::Known");
         GRPNODE* top = named(object, u"Model::RootNode");
         // The later node of each name is renamed away, which makes the earlier one the last of
         // that name again.
         named(object, u"Model::Known")->GetName()->Set(u"Model::Gone");
         named(object, u"Model::RootNode")->GetName()->Set(u"Model::Gone");
         return EXPECTED{known, top};
       }},
      {"the last deleted after a first load",
       [&](GRPOBJECT& object, GRPMODELFBX& reader) {
         reader.LoadText(file, u"first.fbx");
         EXPECTED first{object.GetNode(u"Model::Known"), object.GetNode(u"Model::RootNode")};
         // Nodes with the same names are made and deleted again between the two loads. The second
         // load must fall back to the nodes of the first one and not to a remembered pointer that
         // has been freed.
         delete named(object, u"Model::Known");
         delete named(object, u"Model::RootNode");
         return first;
       }},
      {"a root of another name becomes the top",
       [&](GRPOBJECT& object, GRPMODELFBX&) {
         named(object, u"Model::Known");
         GRPNODE* known = named(object, u"Model::Known");
         // A root that has been set takes precedence over a search by name: it becomes the top and
         // is renamed to "Model::RootNode", as checked after the load.
         object.SetRootNode(named(object, u"Mine"));
         return EXPECTED{known, object.GetRootNode()};
       }},
  };
  for (const CASE& c : cases)
  {
    GRPMODELFBX reader;
    GRPOBJECT object;
    reader.SetObject(&object);
    const EXPECTED expected = c.hold(object, reader);
    ASSERT_TRUE(expected.known && expected.top) << c.name;
    // Taken after the case has prepared the target and before the load, so it lists exactly the
    // nodes that were held when the load began. The loop below looks up each node named
    // "Model::RootNode" in it, which fails if the load made a new top.
    const std::vector<GRPNODE*> held(object.GetNodes()->data, object.GetNodes()->data + object.GetNodes()->size);
    ASSERT_EQ(reader.LoadText(file, u"more.fbx"), &object) << c.name;
    // The file's top model is a held node too.
    for (uint32_t k = 0; k < object.GetNodes()->size; k++)
    {
      if (*object.GetNodes()->data[k]->GetName() == "Model::RootNode")
      {
        EXPECT_NE(std::find(held.begin(), held.end(), object.GetNodes()->data[k]), held.end()) << c.name;
      }
    }
    EXPECT_TRUE(*expected.top->GetName() == "Model::RootNode") << c.name;
    GRPNODE* child = object.GetNode(u"Model::Child");
    GRPNODE* loose = object.GetNode(u"Model::Loose");
    GRPNODE* under = object.GetNode(u"Model::UnderRoot");
    ASSERT_TRUE(child && loose && under) << c.name;
    EXPECT_EQ(child->GetAttachedTo(), expected.known) << c.name;
    EXPECT_EQ(expected.known->GetAttachedTo(), expected.top) << c.name;
    EXPECT_EQ(loose->GetAttachedTo(), expected.top) << c.name;
    EXPECT_EQ(under->GetAttachedTo(), expected.top) << c.name;
  }
  GRPMATERIALLIBRARY::DelInstance();
}

TEST(GRPMODELFBX, ObjectLinks)
{
  // Which object-to-object connections hang a node on another.
  std::string objects =
      Object("Model", 1, "Model::Parent", "Null") + Object("Model", 2, "Model::Cam", "Camera") +
      Object("Model", 3, "Model::Bone", "LimbNode") + Object("Model", 4, "Model::Bone2", "LimbNode") +
      Object("Model", 11, "Model::OnModel", "Mesh") + Object("Model", 12, "Model::OnCamera", "Null") +
      Object("Model", 13, "Model::OnBone", "Null") + Object("Model", 14, "Model::CamOnModel", "Camera") +
      Object("Model", 15, "Model::LightOnModel", "Light") + Object("Model", 16, "Model::InCollection", "Null") +
      Object("CollectionExclusive", 30, "Collection::C", "") + Object("NodeAttribute", 40, "NodeAttribute::", "Null") +
      Object("Model", 17, "Model::Loose", "Null");
  // The last three lines are links that hang no model: 16 goes to a collection, 40 is an attribute
  // on a model, and 17 points at id 99, which no object has.
  std::string links = OO(1, 0) + OO(2, 0) + OO(3, 1) + OO(4, 3) + OO(11, 1) + OO(12, 2) + OO(13, 3) + OO(14, 1) +
                      OO(15, 1) + OO(16, 30) + OO(40, 17) + OO(17, 99);
  LOADED loaded(File(objects, links));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPOBJECT* o = loaded.object;
  struct CASE
  {
    GRPNODE* child;
    GRPNODE* parent;
  } cases[] = {
      {o->GetNode(u"Model::Parent"), o->GetRootNode()},
      {o->GetCamera(u"Model::Cam"), o->GetRootNode()},
      {o->GetNode(u"Model::Bone"), o->GetNode(u"Model::Parent")},
      {o->GetNode(u"Model::Bone2"), o->GetNode(u"Model::Bone")},
      {o->GetNode(u"Model::OnModel"), o->GetNode(u"Model::Parent")},
      {o->GetNode(u"Model::OnCamera"), o->GetCamera(u"Model::Cam")},
      {o->GetNode(u"Model::OnBone"), o->GetNode(u"Model::Bone")},
      {o->GetCamera(u"Model::CamOnModel"), o->GetNode(u"Model::Parent")},
      {o->GetLight(u"Model::LightOnModel"), o->GetNode(u"Model::Parent")},
      // A collection, a null attribute and an unknown id hang nothing: the
      // models without a parent line hang under the file's root.
      {o->GetNode(u"Model::InCollection"), o->GetRootNode()},
      {o->GetNode(u"Model::Loose"), o->GetRootNode()},
  };
  for (const CASE& c : cases)
  {
    ASSERT_NE(c.child, nullptr);
    // "Model::" is seven characters long, so entry 7 is the first letter of the model's own name.
    // It marks the failing row in the message.
    EXPECT_EQ(c.child->GetAttachedTo(), c.parent) << c.child->GetName()->Get()[7];
  }
  // A "LimbNode" model must become a LIMB and not a plain node, although it is found by name among
  // the nodes.
  EXPECT_NE(dynamic_cast<GRPSKIN::LIMB*>(o->GetNode(u"Model::Bone")), nullptr);
}

TEST(GRPMODELFBX, ACancelledLoadLinksNoFurther)
{
  GRPMODELFBX reader;
  GRPOBJECT object;
  reader.SetObject(&object);
  // Set before the load, so the load stops early. It still returns the target and names the root,
  // but model A is never made.
  reader.SetCancel(true);
  std::string objects = Object("Model", 1, "Model::A", "Null") + Object("Model", 2, "Model::B", "Null");
  ASSERT_EQ(reader.LoadText(File(objects, OO(1, 0) + OO(2, 1)), u"a.fbx"), &object);
  EXPECT_EQ(object.GetNode(u"Model::A"), nullptr);
  EXPECT_TRUE(*object.GetRootNode()->GetName() == "Model::RootNode");
  GRPMATERIALLIBRARY::DelInstance();
}

TEST(GRPMODELFBX, CamerasAndLights)
{
  std::string objects =
      Object("Model", 1, "Model::Eye", "Camera") + Object("Model", 2, "Model::Lamp", "Light") +
      Object("Model", 3, "Model::Spot", "Light") + Object("Model", 4, "Model::Aim", "Null") +
      Object("Model", 5, "Model::Max", "Light") +
      Object("NodeAttribute", 11, "NodeAttribute::", "Camera",
             P("Position", "Vector", "1,2,3") + P("UpVector", "Vector", "0,0,1") +
                 P("InterestPosition", "Vector", "0,0,-7") + P("FieldOfView", "FieldOfView", "33") +
                 P("NearPlane", "double", "0.5") + P("FarPlane", "double", "900") + P("Color", "Color", "1,0,0")) +
      Object("NodeAttribute", 12, "NodeAttribute::", "Light",
             P("DecayType", "enum", "2") + P("Intensity", "Number", "50")) +
      Object("NodeAttribute", 13, "NodeAttribute::", "Light", P("DecayType", "enum", "7")) +
      Object("NodeAttribute", 15, "NodeAttribute::", "Light",
             P("3dsMax|ParamBlock_0|Multiplier", "Float", "3") + P("3dsMax|ParamBlock_0|Color", "Color", "1,0.5,0"));
  // The attribute of the lamp is linked twice, which must not change the values read from it. The
  // two LookAtProperty links make the model Aim the target of both the spot and the camera.
  std::string links = OO(1, 0) + OO(2, 0) + OO(3, 0) + OO(4, 0) + OO(5, 0) + OO(11, 1) + OO(12, 2) + OO(13, 3) +
                      OO(15, 5) + OO(12, 2) + OP(4, 3, "LookAtProperty") + OP(4, 1, "LookAtProperty");
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UnitScaleFactor", "double", "2") + "\t}\n}\n";
  LOADED loaded(File(objects, links, "Blender", settings));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPCAMERA* eye = loaded.object->GetCamera(u"Model::Eye");
  GRPLIGHT* lamp = loaded.object->GetLight(u"Model::Lamp");
  GRPLIGHT* spot = loaded.object->GetLight(u"Model::Spot");
  GRPLIGHT* max = loaded.object->GetLight(u"Model::Max");
  GRPNODE* aim = loaded.object->GetNode(u"Model::Aim");
  ASSERT_TRUE(eye && lamp && spot && max && aim);
  EXPECT_EQ(eye->GetPosition()->y, 2.0f);
  EXPECT_EQ(eye->GetUpVector()->z, 1.0f);
  // The look-at point comes from InterestPosition of the attribute and is kept even though the
  // camera also gets a target node.
  EXPECT_EQ(eye->GetLookAt()->z, -7.0f);
  EXPECT_EQ(eye->GetFieldOfView(), 33.0f);
  EXPECT_EQ(eye->GetNearPlane(), 0.5f);
  EXPECT_EQ(eye->GetFarPlane(), 900.0f);
  EXPECT_EQ(eye->GetTarget(), aim);
  EXPECT_EQ(eye->GetTargetMode(), 1);
  // The values each light must end up with; a negative intensity or multiplier means that it is
  // not checked. The file's multiplier is scaled by the unit factor, so 3 * 2 gives 6 for Max. The
  // decay type is translated rather than copied: 2 becomes 8 with a linear attenuation of 0.3, and
  // the unknown 7 becomes 0. Spot, the one light with a target, has type 2.
  struct LIGHT
  {
    GRPLIGHT* light;
    int32_t decay;
    float linear;
    float intensity;
    float multiplier;
    int32_t type;
  } lights[] = {{lamp, 8, 0.3f, 50.0f, 2.0f, 0}, {spot, 0, 0.0f, -1, -1, 2}, {max, 0, 0.0f, 100.0f, 6.0f, 0}};
  for (const LIGHT& l : lights)
  {
    EXPECT_EQ(l.light->GetDecayType(), l.decay) << l.light->GetName()->Get()[7];
    EXPECT_FLOAT_EQ(l.light->GetLinearAttenuation(), l.linear);
    if (l.intensity >= 0)
    {
      EXPECT_FLOAT_EQ(l.light->GetIntensity(), l.intensity);
    }
    if (l.multiplier >= 0)
    {
      EXPECT_FLOAT_EQ(l.light->GetMultiplier(), l.multiplier);
    }
    EXPECT_EQ(l.light->GetType(), l.type);
  }
  EXPECT_EQ(spot->GetTarget(), aim);
  EXPECT_FLOAT_EQ(max->GetDiffuseColor().GetGreen(), 0.5f);
}

// Polygons are cut into fans of triangles, and each corner gets a vertex record of its own. Bad
// input costs as little as possible: a polygon naming an absent control point is dropped whole (-9
// stands for point 8 of 3), a UV index outside the UV list gives 0, and surplus index entries are
// ignored. A polygon of two corners yields no triangle but still leaves an empty mesh.
TEST(GRPMODELFBX, Meshes)
{
  const std::string cube = "0,0,0,1,0,0,1,1,0,0,1,0,0,0,1,1,0,1,1,1,1,0,1,1";
  std::string cubeIndex;
  // Twelve triangles over eight points, with indices wrapping at 8; they need not form a real cube
  // surface. The last one is 3, 4, -6, so corner 35 is point 5 at (1, 0, 1), which is what the
  // checks look for.
  for (int t = 0; t < 12; t++)
    cubeIndex += std::to_string(t % 8) + "," + std::to_string((t + 1) % 8) + "," + std::to_string(-((t + 2) % 8) - 1) +
                 (t < 11 ? "," : "");
  const std::string tri = "0,0,0,1,0,0,0,1,0";
  const std::string quad = "0,0,0,1,0,0,1,1,0,0,1,0";
  struct CASE
  {
    const char* name;
    std::string geometry;
    // Three for each triangle, as corners are not shared: the quad 0, 1, 2, 3 becomes 0, 1, 2 and
    // 0, 2, 3 and so has 6 vertices, of which vertex 4 is point 2.
    int32_t vertices;
    // (vertex, float, value) checks
    std::vector<std::array<float, 3>> checks;
  } cases[] = {
      {"cube", Mesh(1, cube, cubeIndex), 36, {{35, 0, 1}, {35, 1, 0}, {35, 2, 1}, {34, 2, 1}}},
      {"0, 1, -3", Mesh(1, tri, "0,1,-3"), 3, {{1, 0, 1}, {2, 1, 1}}},
      {"quad as a fan", Mesh(1, quad, "0,1,2,-4",
                             Layer("LayerElementUV", "ByPolygonVertex", "Direct", Array("UV", "0,0,1,0,1,1,0,1"))),
       6, {{3, 0, 0}, {4, 0, 1}, {4, 1, 1}, {5, 1, 1}, {5, 12, 0}, {5, 13, 1}, {4, 12, 1}}},
      {"normals through NormalsIndex",
       Mesh(1, tri, "0,1,-3",
            Layer("LayerElementNormal", "ByPolygonVertex", "IndexToDirect",
                  Array("Normals", "0,0,1,0,1,0") + Array("NormalsIndex", "1,0,1"))),
       3, {{0, 4, 1}, {1, 5, 1}, {2, 4, 1}}},
      {"normals by control point",
       Mesh(1, tri, "0,1,-3", Layer("LayerElementNormal", "ByVertice", "Direct", Array("Normals", "1,0,0,0,1,0,0,0,1"))),
       3, {{0, 3, 1}, {1, 4, 1}, {2, 5, 1}}},
      {"UV by control point through an index",
       Mesh(1, tri, "0,1,-3",
            Layer("LayerElementUV", "ByVertice", "IndexToDirect", Array("UV", "0,0,0.5,0.25") + Array("UVIndex", "1,0,1"))),
       3, {{0, 12, 0.5f}, {1, 12, 0}, {2, 13, 0.25f}}},
      {"AllSame normals",
       Mesh(1, tri, "0,1,-3", Layer("LayerElementNormal", "AllSame", "Direct", Array("Normals", "0,0,-1"))), 3,
       {{0, 5, -1}, {2, 5, -1}}},
      {"index past the control points", Mesh(1, tri, "0,1,-9,0,1,-3"), 3, {{2, 1, 1}}},
      {"UVIndex longer than the corners",
       Mesh(1, tri, "0,1,-3",
            Layer("LayerElementUV", "ByPolygonVertex", "IndexToDirect", Array("UV", "0,0,1,1") + Array("UVIndex", "1,1,1,1,1,1,1,9"))),
       3, {{2, 12, 1}}},
      {"UVIndex past UV",
       Mesh(1, tri, "0,1,-3", Layer("LayerElementUV", "ByPolygonVertex", "IndexToDirect", Array("UV", "1,1") + Array("UVIndex", "0,7,-2"))),
       3, {{0, 12, 1}, {1, 12, 0}, {2, 12, 0}}},
      {"two corners", Mesh(1, tri, "0,-2"), 0, {}},
      {"no polygons", Object("Geometry", 1, "Geometry::M", "Mesh", "", Array("Vertices", tri)), 0, {}},
  };
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    LOADED loaded(File(Object("Model", 2, "Model::M", "Mesh") + c.geometry, OO(2, 0) + OO(1, 2)));
    ASSERT_EQ(loaded.result, loaded.object) << c.name;
    ASSERT_EQ(loaded.Vertices(), c.vertices) << c.name;
    if (c.vertices)
    {
      const int32_t* index = loaded.Mesh()->GetIndexData();
      // The index data must simply count up. That is why the checks can name a vertex by the
      // number of its corner.
      for (int32_t k = 0; k < c.vertices; k++)
        EXPECT_EQ(index[k], k) << c.name;
    }
    // Within a record, floats 0 to 2 are the position, 3 to 5 the normal, and 12 and 13 the UV. A
    // check of {1, 4, 1} therefore asks whether the second corner's normal has y = 1.
    for (const auto& check : c.checks)
      EXPECT_FLOAT_EQ(loaded.Vertex((int32_t)check[0])[(int)check[1]], check[2])
          << c.name << ": vertex " << check[0] << " float " << check[1];
  }
}

TEST(GRPMODELFBX, ShapesAndInfluencesInTheVertexRecords)
{
  // Two blend shapes at floats 22-27, two clusters at 14-15 and 18-19; an
  // offset or a weight naming a missing control point is skipped; of six
  // influences the four largest stay, scaled to sum 1.
  TREE tree(Mesh(1, "0,0,0,1,0,0,0,1,0", "0,1,-3") +
            Object("Geometry", 2, "Geometry::Smile", "Shape", "",
                   Array("Indexes", "1,9") + Array("Vertices", "0.5,0,0,9,9,9")) +
            Object("Geometry", 3, "Geometry::Frown", "Shape", "", Array("Indexes", "1") + Array("Vertices", "0,0,-2")));
  GRPMODELFBX& reader = tree.reader;
  FBXGEOMETRY* geometry = reader.GetGeometry(tree.root.children[0]);
  ASSERT_NE(geometry, nullptr);
  // A second request returns the same geometry, so a skin or shape attached to it is still there
  // when the mesh is built.
  EXPECT_EQ(reader.GetGeometry(tree.root.children[0]), geometry);
  // The order of the two calls decides the slots: Smile gets floats 22 to 24 and Frown 25 to 27.
  // Smile's second index is 9, which the three control points do not have, so its 9, 9, 9 offset
  // must not show up.
  GRPSUBDEFORMER::SHAPE* smile = reader.ReadShape(tree.root.children[1], geometry);
  GRPSUBDEFORMER::SHAPE* frown = reader.ReadShape(tree.root.children[2], geometry);
  ASSERT_TRUE(smile && frown);
  EXPECT_TRUE(*smile->GetName() == "Geometry::Smile");
  EXPECT_EQ(smile->GetID(), 2);
  GRPSKIN skin;
  // Declared after the skin and therefore destroyed before it, which is why the skin's cluster
  // list has to be emptied before the test ends.
  GRPSKIN::CLUSTER clusters[6];
  for (int c = 0; c < 6; c++)
  {
    // Control point 1 gets six weights, from 0.1 for the first cluster to 0.6 for the last, two
    // more than a vertex record holds.
    clusters[c].GetWeights()->Add(1, 0.1 * (c + 1));
    skin.AddCluster(&clusters[c]);
  }
  clusters[0].GetWeights()->Add(77, 1.0);
  // Has to be set before BuildMesh, which takes the weights from the skin while it writes the
  // records.
  geometry->skin = &skin;
  GRPMESH* mesh = reader.BuildMesh(geometry);
  ASSERT_EQ(mesh->GetVertexCount(), 3);
  EXPECT_EQ(reader.BuildMesh(geometry), mesh);
  const float* v1 = mesh->GetVertexData() + GRPMESH_VERTEX_FLOATS;
  EXPECT_FLOAT_EQ(v1[22], 0.5f);
  EXPECT_FLOAT_EQ(v1[27], -2.0f);
  for (int s = 0; s < 4; s++)
  {
    // The weights 0.1 and 0.2 fall away, which leaves clusters 2 to 5 in ascending order. The rest
    // add up to 0.3 + 0.4 + 0.5 + 0.6 = 1.8, so the first stored weight is 0.3 / 1.8, about 0.167.
    EXPECT_FLOAT_EQ(v1[14 + s], (float)(s + 2));
    EXPECT_FLOAT_EQ(v1[18 + s], 0.1f * (float)(s + 3) / 1.8f);
  }
  EXPECT_FLOAT_EQ(v1[0], 1.0f);
  const float* v0 = mesh->GetVertexData();
  // No cluster names control point 0, so its weight must be 0 and not the result of dividing by an
  // empty sum.
  EXPECT_FLOAT_EQ(v0[18], 0.0f);
  // The skin does not own its clusters here; the geometry does not own
  // the skin.
  skin.GetClusters()->size = 0;
  // The skin lives on the stack of this test while the tree with the geometry was declared earlier
  // and goes later, so the geometry must not keep a pointer to it.
  geometry->skin = nullptr;
  delete mesh;
  // The test has deleted the mesh itself; clearing the pointer keeps the geometry from referring
  // to freed memory.
  geometry->mesh = nullptr;
  delete smile;
  delete frown;
}

TEST(GRPMODELFBX, LinesBecomeShapes)
{
  std::string objects =
      Object("Model", 1, "Model::Path", "Line",
             P("Lcl Translation", "Lcl Translation", "10,0,0") + P("Lcl Scaling", "Lcl Scaling", "2,2,2")) +
      Object("Geometry", 2, "Geometry::Path", "Line", "",
             Array("Points", "0,0,0,1,0,0,2,0,0,3,0,0,4,0,0") + Array("PointsIndex", "0,1,-3,3,9,-5"));
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UnitScaleFactor", "double", "2") + "\t}\n}\n";
  LOGCAPTURE log;
  // The log is captured during this load, but what the test checks is the shape. The geometry
  // hangs on the model of type "Line", whose transform is built into the points.
  LOADED loaded(File(objects, OO(1, 0) + OO(2, 1), "Blender", settings));
  ASSERT_EQ(loaded.result, loaded.object);
  ASSERT_EQ(loaded.object->GetShapes()->size, 1u);
  GRPSHAPE* shape = dynamic_cast<GRPSHAPE*>(loaded.object->GetShapes()->data[0]);
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(*shape->GetName() == "Model::Path");
  ASSERT_EQ(shape->size, 2u);
  // "0,1,-3,3,9,-5" holds two lines, each ended by a negative index. The first is 0, 1, 2; the
  // second is 3, 9, 4, where 9 does not exist and is skipped, leaving two points.
  EXPECT_EQ(shape->data[0]->GetCount(), 3u);
  EXPECT_EQ(shape->data[1]->GetCount(), 2u);
  // (x * 2 + 10) / 2
  EXPECT_FLOAT_EQ(shape->data[0]->Get(2)->point.x, 7.0f);
  // The last point has x = 4, so with the scale, the translation and the unit factor it becomes (4
  // * 2 + 10) / 2 = 9.
  EXPECT_FLOAT_EQ(shape->data[1]->Get(1)->point.x, 9.0f);
}

TEST(GRPMODELFBX, SharedGeometryDrawsOneMesh)
{
  std::string objects = Object("Model", 10, "Model::One", "Mesh") + Object("Model", 11, "Model::Two", "Mesh") +
                        Mesh(40, "0,0,0,1,0,0,0,1,0", "0,1,-3");
  std::string text = File(objects, OO(10, 0) + OO(11, 0) + OO(40, 10) + OO(40, 11));
  LOADED loaded(text);
  ASSERT_EQ(loaded.result, loaded.object);
  KVECTOR<GRPELEMENT*>* elements = loaded.object->GetElements();
  ASSERT_EQ(elements->size, 2u);
  EXPECT_EQ(elements->data[0]->GetNode(), loaded.object->GetNode(u"Model::One"));
  EXPECT_TRUE(*elements->data[1]->GetName() == "Model::Two");
  EXPECT_EQ(elements->data[0]->GetMesh(), elements->data[1]->GetMesh());
  // The first element holds the mesh as its own and the second is marked as sharing it. Without
  // that mark both would free the same mesh when the object is deleted.
  EXPECT_FALSE(elements->data[0]->IsMeshShared());
  EXPECT_TRUE(elements->data[1]->IsMeshShared());
  // Loading it again adds no element for models the target draws already.
  ASSERT_EQ(loaded.reader.LoadText(text, u"again.fbx"), loaded.object);
  EXPECT_EQ(elements->size, 2u);
  // The object's destruction frees the mesh once (ASan).
}

TEST(GRPMODELFBX, MatchesTheTextReaderOnTheFixtures)
{
  // Expected differences: the root is "Model::RootNode" here and
  // "RootObject" there; the text reader keeps faces, this one flat records.
  for (const char* name : {"triangle.fbx", "textured.fbx", "skinned-classic.fbx"})
  {
    IMPORTFOLDER folder;
    std::string text = ImportFixture(name);
    GRPOBJECT classic;
    GRPFILE3DFBX other;
    other.SetObject(&classic);
    ASSERT_EQ(other.LoadText(text, u"x.fbx"), &classic) << name;
    LOADED loaded(text);
    ASSERT_EQ(loaded.result, loaded.object) << name;
    EXPECT_TRUE(*classic.GetRootNode()->GetName() == "RootObject");
    EXPECT_TRUE(*loaded.object->GetRootNode()->GetName() == "Model::RootNode");
    for (uint32_t k = 0; k < classic.GetNodes()->size; k++)
    {
      GRPNODE* theirs = classic.GetNodes()->data[k];
      // The roots have different names in the two readers, and a node without a name cannot be
      // looked up in the other object.
      if (theirs == classic.GetRootNode() || !theirs->GetName()->GetSize())
        continue;
      GRPNODE* mine = loaded.object->GetNode(theirs->GetName()->Get());
      ASSERT_NE(mine, nullptr) << name << " " << k;
      for (int c = 0; c < 3; c++)
      {
        // Steps from x to y and z through the address of x, which relies on the three floats lying
        // next to each other.
        EXPECT_FLOAT_EQ((&mine->GetPosition()->x)[c], (&theirs->GetPosition()->x)[c]) << name;
        EXPECT_FLOAT_EQ((&mine->GetRotation()->x)[c], (&theirs->GetRotation()->x)[c]) << name;
        EXPECT_FLOAT_EQ((&mine->GetScale()->x)[c], (&theirs->GetScale()->x)[c]) << name;
      }
    }
    ASSERT_EQ(loaded.object->GetElements()->size, classic.GetElements()->size) << name;
    for (uint32_t k = 0; k < classic.GetElements()->size; k++)
    {
      GRPELEMENT* theirs = classic.GetElements()->data[k];
      GRPELEMENT* mine = loaded.object->GetElementByName(theirs->GetName()->Get(), true);
      ASSERT_NE(mine, nullptr) << name;
      // The two meshes are laid out differently, so triangles are compared by corner position and
      // not by vertex number. The floats must match exactly.
      EXPECT_EQ(Triangles(mine->GetMesh()), Triangles(theirs->GetMesh())) << name;
    }
    // CR LF reads like LF.
    std::string crlf;
    // Puts a carriage return before each line feed and leaves the other characters alone, so the
    // two texts differ in their line ends and nothing else.
    for (char c : text)
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    LOADED again(crlf);
    ASSERT_EQ(again.result, again.object) << name;
    ASSERT_EQ(again.object->GetElements()->size, loaded.object->GetElements()->size) << name;
    for (uint32_t k = 0; k < loaded.object->GetElements()->size; k++)
      EXPECT_EQ(Triangles(again.Mesh(k)), Triangles(loaded.Mesh(k))) << name;
  }
}

TEST(GRPMODELFBX, EveryPrefixOfTheFixtures)
{
  // Truncated files never crash or read past the text (ASan); a refused
  // one leaves the target.
  for (const char* name : {"triangle.fbx", "skinned-classic.fbx"})
  {
    std::string text = ImportFixture(name);
    // Makes sure that the fixture was really read; an empty text would leave a single prefix to
    // try and the test would pass without showing anything.
    ASSERT_GT(text.size(), 100u);
    // Runs up to and including the full size, so the empty text and the whole file are both tried.
    for (size_t size = 0; size <= text.size(); size++)
    {
      // Each prefix in a buffer of its own size, so a read past it shows.
      std::vector<char> bytes(text.begin(), text.begin() + (std::ptrdiff_t)size);
      LOGCAPTURE log;
      // Declared after the buffer and so destroyed before it: whatever views the reader still
      // holds stay valid for as long as the reader lives.
      LOADED loaded(std::string_view(bytes.data(), bytes.size()));
      // A cut may fall where the text is still loadable or where it is refused, so both results
      // are accepted. What is ruled out is a pointer to some other object.
      EXPECT_TRUE(loaded.result == nullptr || loaded.result == loaded.object);
    }
  }
}

// The chains and the parents they should end with come from a shared list of cases. Each case
// writes its own file text and checks the loaded object itself, so a new case needs no change
// here.
TEST(GRPMODELFBX, ParentLinksRefuseCyclesInDeepChains)
{
  for (const PARENTLINKS& c : ParentLinkCases())
  {
    SCOPED_TRACE(c.name);
    LOADED loaded(c.Text());
    ASSERT_EQ(loaded.result, loaded.object);
    c.Expect(loaded.object);
  }
}
