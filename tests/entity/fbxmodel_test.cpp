// FBX text models: meshes from polygons and layers, nodes, parts, loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/moprafbxgeometry.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxscenetext.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

using MOPRA::FBXELEMENTLAYER;
using MOPRA::FBX::GEOMETRY;
using MOPRA::FBX::MESHDATA;

namespace
{
// Stride in floats of one corner's record, so corner v starts at v * F. The tests below read
// position from offset 0, normal from 3, uv from 12, colour from 22, material from 28 and the
// second uv from 29.
const int F = MOPRA::MESH::VERTEX_FLOATS;

// A file that cannot be opened gives an empty string, not a test failure. It shows up only later,
// when the caller's load or search goes wrong.
std::string ReadFixture(const char* name)
{
  // Binary mode keeps line ends as they are on disk. In text mode some platforms would turn CR LF
  // into LF, and the CR LF fixture would no longer test anything of its own.
  std::ifstream file(std::string(MOPRA_TEST_DATA) + "/fbx/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Builds a layer on its own. It takes effect only once it is stored in a geometry's slot, and
// callers use its kind as the slot number. An omitted index leaves the list empty, as direct
// layers need.
FBXELEMENTLAYER Layer(int32_t kind, int32_t mapping, int32_t reference, std::vector<double> data,
                      std::vector<int32_t> index = {})
{
  FBXELEMENTLAYER layer;
  layer.kind = kind;
  layer.mapping = mapping;
  layer.reference = reference;
  layer.data = std::move(data);
  layer.index = std::move(index);
  return layer;
}

// Two triangles over four control points.
GEOMETRY TwoTriangles()
{
  GEOMETRY geometry;
  geometry.layers[FBXELEMENTLAYER::VERTICES] =
    Layer(FBXELEMENTLAYER::VERTICES, 0, 0, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  // A negative entry ends a polygon and stores its last control point n as -n - 1. So -3 is point
  // 2 and -4 is point 3, and the list reads as triangles (0,1,2) and (0,2,3) of a unit square.
  geometry.layers[FBXELEMENTLAYER::POLYGONVERTEXINDEX] =
    Layer(FBXELEMENTLAYER::POLYGONVERTEXINDEX, 0, 0, {}, {0, 1, -3, 0, 2, -4});
  return geometry;
}

// Swaps only the polygon list. The four control points stay, so an index of 4 or more points past
// them.
GEOMETRY WithIndices(std::vector<int32_t> indices)
{
  GEOMETRY geometry = TwoTriangles();
  geometry.layers[FBXELEMENTLAYER::POLYGONVERTEXINDEX].index = std::move(indices);
  return geometry;
}

// Polygons that all have two, three or four corners keep their own primitive. A mix, or a longer
// polygon, is split into triangles, n - 2 for a polygon of n corners: the quad and triangle give 2
// + 1 triangles, which is 9 corners.
TEST(FbxGeometry, PolygonsKeepTheirPrimitiveOrAreFanned)
{
  struct
  {
    std::vector<int32_t> indices;
    uint32_t mode;
    size_t corners;
  } cases[] = {
    {{0, 1, -3, 0, 2, -4}, 4, 6},             // triangles
    {{0, 1, 2, -4, 3, 2, 1, -1}, 7, 8},       // quads
    {{0, -2, 2, -4}, 1, 4},                   // lines
    {{0, 1, 2, -4, 0, 2, -4}, 4, 9},          // quad + triangle: 2 + 1 triangles
    {{0, 1, 2, 3, -1}, 4, 9},                 // pentagon: 3 triangles
    {{0, 1, 2}, 4, 3},                        // no terminator: one polygon
    {{}, 9, 0},
  };
  for (auto& c : cases)
  {
    MESHDATA data = WithIndices(c.indices).BuildMeshData();
    EXPECT_EQ(data.drawMode, c.mode);
    ASSERT_EQ(data.indices.size(), c.corners);
    ASSERT_EQ(data.records.size(), c.corners * F);
    // Each corner has a record of its own, even where polygons share a control point, so the
    // indices simply count up. Sharing records would lose normals or uvs that differ from corner
    // to corner.
    for (size_t v = 0; v < c.corners; v++)
      EXPECT_EQ(data.indices[v], v);
  }
}

TEST(FbxGeometry, FannedPolygonsKeepTheirCorners)
{
  // Pentagon 0..4: triangles (0,1,2), (0,2,3), (0,3,4); control point 4 is
  // past the vertices and reads as the origin.
  MESHDATA data = WithIndices({0, 1, 2, 3, -5}).BuildMeshData();
  // Here -1 stands for the corner that names control point 4 (stored as -5). The table of points
  // has only four rows, so that corner must be checked against 0 without looking it up.
  const int expected[] = {0, 1, 2, 0, 2, 3, 0, 3, -1};
  const float points[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 9; v++)
  {
    float x = expected[v] < 0 ? 0 : points[expected[v]][0];
    float y = expected[v] < 0 ? 0 : points[expected[v]][1];
    EXPECT_EQ(data.records[v * F + 0], x) << v;
    EXPECT_EQ(data.records[v * F + 1], y) << v;
  }
}

// One layer put on the two triangles, whose six corners use control points 0, 1, 2, 0, 2, 3 in
// that order. The expected values follow this order.
struct LAYERCASE
{
  const char* what;
  FBXELEMENTLAYER layer;
  // Expected first component of the layer's slot at each of the 6 corners.
  std::vector<float> expected;
  // Where the layer's first component sits in a corner's record, in floats.
  int offset;
};

// The mapping picks a number for each corner: the corner itself, its polygon, its control point,
// or 0 for all. IndexToDirect then sends that number through the index list. For the uv ByVertice
// case, points 0,1,2,0,2,3 go through {1,1,0,0} to items 1,1,0,1,0,0, whose u is 4,4,0,4,0,0.
TEST(FbxGeometry, LayersReadAsTheFormatMeans)
{
  using L = FBXELEMENTLAYER;
  // Material layers have no data: the index entry itself is the value written, except that AllSame
  // gives 0 even with 3 in the list. An item must be whole to be used: in the short normals, the
  // second has one float of three, so corner 1 stays 0 and does not become 2.
  const LAYERCASE cases[] = {
    {"normals ByPolygonVertex/IndexToDirect", Layer(L::NORMALS, L::BYPOLYGONVERTEX, L::INDEXTODIRECT,
      {0, 0, 0, 1, 1, 1, 2, 2, 2}, {2, 0, 1, 0, 0, 0}), {2, 0, 1, 0, 0, 0}, 3},
    {"normals ByPolygonVertex/Direct", Layer(L::NORMALS, L::BYPOLYGONVERTEX, L::DIRECT,
      {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0}), {1, 2, 3, 4, 5, 6}, 3},
    {"normals ByPolygon/Direct", Layer(L::NORMALS, L::BYPOLYGON, L::DIRECT, {7, 0, 0, 8, 0, 0}),
      {7, 7, 7, 8, 8, 8}, 3},
    {"normals ByPolygon/IndexToDirect", Layer(L::NORMALS, L::BYPOLYGON, L::INDEXTODIRECT,
      {5, 0, 0, 6, 0, 0, 7, 0, 0}, {2, 0}), {7, 7, 7, 5, 5, 5}, 3},
    {"normals AllSame", Layer(L::NORMALS, L::ALLSAME, L::DIRECT, {9, 0, 0}), {9, 9, 9, 9, 9, 9}, 3},
    {"normals ByVertice/Direct", Layer(L::NORMALS, L::BYVERTICE, L::DIRECT,
      {10, 0, 0, 11, 0, 0, 12, 0, 0, 13, 0, 0}), {10, 11, 12, 10, 12, 13}, 3},
    {"uv ByVertice/IndexToDirect", Layer(L::UV, L::BYVERTICE, L::INDEXTODIRECT, {0, 0, 4, 0},
      {1, 1, 0, 0}), {4, 4, 0, 4, 0, 0}, 12},
    {"uv1 ByPolygonVertex/IndexToDirect", Layer(L::UV2, L::BYPOLYGONVERTEX, L::INDEXTODIRECT,
      {3, 0, 6, 0}, {1, 0, 1, 0, 1, 0}), {6, 3, 6, 3, 6, 3}, 29},
    {"colours ByPolygon/Direct", Layer(L::COLORS, L::BYPOLYGON, L::DIRECT, {1, 0, 0, 1, 0.5, 0, 0, 1}),
      {1, 1, 1, 0.5f, 0.5f, 0.5f}, 22},
    {"materials ByPolygon/IndexToDirect", Layer(L::MATERIALS, L::BYPOLYGON, L::INDEXTODIRECT, {}, {0, 1}),
      {0, 0, 0, 1, 1, 1}, 28},
    {"materials AllSame", Layer(L::MATERIALS, L::ALLSAME, L::INDEXTODIRECT, {}, {3}), {0, 0, 0, 0, 0, 0}, 28},
    // Short data and wild indices write nothing.
    {"normals short data", Layer(L::NORMALS, L::BYPOLYGONVERTEX, L::DIRECT, {1, 0, 0, 2}), {1, 0, 0, 0, 0, 0}, 3},
    {"normals wild index", Layer(L::NORMALS, L::BYPOLYGONVERTEX, L::INDEXTODIRECT, {1, 0, 0},
      {0, -7, 1000000, 0}), {1, 0, 0, 1, 0, 0}, 3},
    {"unknown mapping", Layer(L::NORMALS, L::NONE, L::DIRECT, {1, 0, 0}), {0, 0, 0, 0, 0, 0}, 3},
  };
  for (const LAYERCASE& c : cases)
  {
    GEOMETRY geometry = TwoTriangles();
    // This must come after TwoTriangles, which fills the vertex and polygon slots. The layer goes
    // into the slot its kind names, and the other optional slots stay empty.
    geometry.layers[c.layer.kind] = c.layer;
    MESHDATA data = geometry.BuildMeshData();
    // Stops here if the count is wrong, because the loop below reads six records.
    ASSERT_EQ(data.indices.size(), 6u) << c.what;
    for (size_t v = 0; v < 6; v++)
      EXPECT_FLOAT_EQ(data.records[v * F + c.offset], c.expected[v]) << c.what << ", corner " << v;
  }
}

// A layer counts by being there, not by what it holds: the five layers added here have empty data
// and still set their flags. Positions alone give 0x1.
TEST(FbxGeometry, FlagsFollowTheLayers)
{
  GEOMETRY geometry = TwoTriangles();
  EXPECT_EQ(geometry.BuildMeshData().flags, 0x1u);
  geometry.layers[FBXELEMENTLAYER::NORMALS] = Layer(FBXELEMENTLAYER::NORMALS, 2, 0, {});
  geometry.layers[FBXELEMENTLAYER::UV] = Layer(FBXELEMENTLAYER::UV, 2, 0, {});
  geometry.layers[FBXELEMENTLAYER::MATERIALS] = Layer(FBXELEMENTLAYER::MATERIALS, 3, 2, {});
  geometry.layers[FBXELEMENTLAYER::COLORS] = Layer(FBXELEMENTLAYER::COLORS, 2, 0, {});
  geometry.layers[FBXELEMENTLAYER::UV2] = Layer(FBXELEMENTLAYER::UV2, 2, 0, {});
  EXPECT_EQ(geometry.BuildMeshData().flags, 0x1u | 0x2 | 0x10 | 0x200 | 0x80 | 0x400);
}

//--- whole files

// Each test leaves the registries and caches empty.
class FbxModel : public ::testing::Test
{
protected:
  // gtest also runs this when an ASSERT has left the test early, so test bodies need no cleanup of
  // their own. Pointers to loaded objects must not be used after it.
  void TearDown() override { MODELFILES::DeleteLoaded(); }
};

// Goes through a real file, so the name matters: its extension chooses the reader, and it is the
// key the model is cached under. Gives nullptr when the file is refused. The caller does not
// delete the result.
MOPRA::OBJECT* LoadText(const std::string& text, const std::string& name = "model.fbx")
{
  MODELFILES::WriteResource(name, text);
  return MOPRA::MODEL::LoadModel(name, 0);
}

// Gives the first node of that name, or nullptr. With two nodes of one name the second cannot be
// reached this way.
MOPRA::NODE* FindNode(MOPRA::OBJECT* object, const std::string& name)
{
  for (uint32_t i = 0; i < object->GetNodes()->GetSize(); i++)
    if (object->GetNodes()->Get(i)->GetName() == name)
      return object->GetNodes()->Get(i);
  return nullptr;
}

// Checks the tree root > Body > Arm and the single part on Body. A failed ASSERT leaves only this
// helper and the calling test goes on, which is why each check prints which variant it was given.
void ExpectQuadModel(MOPRA::OBJECT* object, const char* what)
{
  ASSERT_TRUE(object) << what;
  EXPECT_EQ(object->GetName(), "model.fbx") << what;
  MOPRA::NODE* root = FindNode(object, "root");
  MOPRA::NODE* body = FindNode(object, "Model::Body");
  MOPRA::NODE* arm = FindNode(object, "Model::Arm");
  ASSERT_TRUE(root && body && arm) << what;
  // The file's root is itself a child of the object's own root node, so the two must not be taken
  // for one another.
  EXPECT_EQ(root->GetParent(), object->GetRootNode()) << what;
  EXPECT_EQ(body->GetParent(), root) << what;
  EXPECT_EQ(arm->GetParent(), body) << what;
  EXPECT_EQ(body->GetKind(), 0) << what;
  EXPECT_EQ(arm->GetKind(), 2) << what;
  ASSERT_EQ(object->GetParts()->GetSize(), 1u) << what;
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  // The part drops the "Model::" prefix that its node keeps.
  EXPECT_EQ(part->GetName(), "Body") << what;
  EXPECT_EQ(part->GetNode(), body) << what;
  ASSERT_TRUE(part->GetMesh()) << what;
  // A mesh is named by the file and its geometry's id, here 2000, so geometries of one file cannot
  // clash even if their names are equal.
  EXPECT_EQ(part->GetMesh()->GetName(), "model.fbx::2000") << what;
}

TEST_F(FbxModel, LoadsNodesAndPartsFromText)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  ExpectQuadModel(LoadText(text), "LF");
  EXPECT_EQ(MOPRA::MODEL::FindCached("model.fbx")->GetFileName(), "model.fbx");
  ExpectQuadModel(LoadText(ReadFixture("quad-crlf.fbx")), "CR LF");
  // Sections found by name: an extra header block and no References/Takes.
  std::string moved = "Extra:  {\n\tA: 1\n}\n" + text;
  // Searched in the changed text, since the block put in front has shifted every position. The
  // search for "Takes:" likewise runs only after this piece is gone.
  size_t references = moved.find("References:");
  moved.erase(references, moved.find("Definitions:") - references);
  moved.erase(moved.find("Takes:"));
  ExpectQuadModel(LoadText(moved), "sections moved");
}

TEST_F(FbxModel, MeshOfTheFixtureHasItsCorners)
{
  TESTFOLDER folder;
  MOPRA::OBJECT* object = LoadText(ReadFixture("quad.fbx"));
  ASSERT_TRUE(object);
  MOPRA::MESH* mesh = object->GetParts()->Get(0)->GetMesh();
  // Mode 4 is the triangle mode of the geometry cases above, so this fixture is not drawn as quads
  // despite its name.
  EXPECT_EQ(mesh->GetDrawMode(), 4u);
  EXPECT_TRUE(mesh->HasFlags(0x2 | 0x10 | 0x200));
}

TEST_F(FbxModel, RefusesWhatItCannotRead)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  struct
  {
    const char* what;
    // A std::string, since the binary header holds zero bytes. The explicit length of 23 keeps
    // them; without it the text would stop after the 20 characters before the first zero.
    std::string text;
    // A part of the one line expected. The cut files must also name the section that was left
    // open, so a cut in the normals reports "Objects:" and not the absent "Connections:".
    const char* message;
  } cases[] = {
    {"binary", std::string("Kaydara FBX Binary  \0\x1a\0", 23) + "rest", "binary FBX is not read"},
    {"FBX 6", "FBXHeaderExtension:  {\n\tFBXVersion: 6100\n}\nObjects:  {\n}\nConnections:  {\n}\n",
     "before version 7000"},
    {"Properties60", "GlobalSettings:  {\n\tProperties60:  {\n\t}\n}\nObjects:  {\n}\nConnections:  {\n}\n",
     "before version 7000"},
    {"no connections", text.substr(0, text.find("Connections:")), "no \"Objects\" or \"Connections\""},
    // Cut inside the last section: its closing brace and last lines gone.
    {"cut in connections", text.substr(0, text.find("\tC: \"OO\",2000,1000")),
     "the file ends inside \"Connections:\" (cut short)"},
    {"last three bytes gone", text.substr(0, text.size() - 3), "the file ends inside \"Takes:\" (cut short)"},
    // Cut inside a geometry's normals: "Connections:" never comes.
    {"cut in objects", text.substr(0, text.find("Normals:") + 12), "the file ends inside \"Objects:\" (cut short)"},
    {"empty", "", "no \"Objects\" or \"Connections\""},
  };
  for (auto& c : cases)
  {
    // A fresh capture for each case, so that the count of one line below covers this load alone.
    LOGCAPTURE log;
    // A refused file must leave the cache as it was, with no entry for a half-read model.
    size_t cached = MOPRA::MODEL::GetCacheSize();
    EXPECT_EQ(LoadText(c.text, "refused.fbx"), nullptr) << c.what;
    EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), cached) << c.what;
    // An ASSERT, because the next check reads the first line.
    ASSERT_EQ(log.GetLines().size(), 1u) << c.what;
    EXPECT_NE(log.GetLines()[0].message.find(c.message), std::string::npos) << log.GetLines()[0].message;
  }
}

// A file cut right after the name of any of its blocks is refused with one
// line; from "Objects:" on, that line says where it was cut.
TEST_F(FbxModel, FileEndingOnABlocksNameIsRefused)
{
  TESTFOLDER folder;
  const std::string text = ReadFixture("quad.fbx");
  const std::vector<NAMECUT> cuts = CutsAfterBlockNames(text);
  // Without this a helper that found no blocks would let the loop, and so the test, pass without
  // checking anything.
  ASSERT_GT(cuts.size(), 10u);
  for (const NAMECUT& cut : cuts)
  {
    const std::string what = cut.name + " at " + std::to_string(cut.text.size());
    LOGCAPTURE log;
    EXPECT_EQ(LoadText(cut.text, "refused.fbx"), nullptr) << what;
    ASSERT_EQ(log.GetLines().size(), 1u) << what;
    // "Objects:" has 8 characters, so the cut right behind that name already counts. For earlier
    // cuts only the refusal and the single line are checked, as another message may apply.
    const bool afterObjects = cut.text.size() >= text.find("Objects:") + 8;
    EXPECT_TRUE(!afterObjects || log.GetLines()[0].message.find("(cut short)") != std::string::npos)
        << log.GetLines()[0].message;
  }
  LOGCAPTURE log;
  // ReadFixture puts "/fbx/" before the name, so the ".." steps lead out of that folder to a file
  // kept with the import tests.
  EXPECT_EQ(LoadText(ReadFixture("../../../import/data/fbx-cut-after-connections-key.fbx"), "refused.fbx"), nullptr);
  ASSERT_EQ(log.GetLines().size(), 1u);
  // The whole message is compared. A fixture that was not found would load as an empty text and
  // give a different message, so it cannot pass here.
  EXPECT_EQ(log.GetLines()[0].message, "\"refused.fbx\": the file ends inside \"Connections:\" (cut short)");
}

// The extension decides, in either case of letters, and the content does not: the same valid text
// is refused as "model.obj" or with no extension.
TEST_F(FbxModel, ExtensionsChooseTheReader)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  EXPECT_TRUE(LoadText(text, "upper.FBX"));
  EXPECT_EQ(LoadText(text, "model.obj"), nullptr);
  EXPECT_EQ(LoadText(text, "noextension"), nullptr);
  EXPECT_EQ(MOPRA::MODEL::FindCached("model.obj"), nullptr);
}

TEST_F(FbxModel, CyclesAreSkipped)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  // Replacing zero characters inserts the line. It asks for Body (1000) to hang under Arm (1001),
  // while Arm is already under Body; the load must go on without that one link.
  text.replace(text.find("\tC: \"OO\",2000,1000"), 0, "\tC: \"OO\",1000,1001\n");
  LOGCAPTURE log;
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  EXPECT_TRUE(log.Has("\"model.fbx\": \"Model::Body\" would be its own ancestor"));
  EXPECT_EQ(FindNode(object, "Model::Arm")->GetParent(), FindNode(object, "Model::Body"));
}

// Null models named by the letters (ids 100 on), linked child to parent in
// the order of the pairs ("BA": B under A).
std::string Nulls(const std::string& names, const std::vector<std::string>& links)
{
  // The id is 100 plus the letter's place in the names: for "ABCRK", A is 100 and K is 104. Links
  // must use only letters from the names, or their ids match no model.
  auto id = [&names](char name) { return std::to_string(100 + names.find(name)); };
  std::string text = "Objects:  {\n";
  for (char name : names)
    text += "\tModel: " + id(name) + ", \"Model::" + name + "\", \"Null\" {\n\t}\n";
  text += "}\nConnections:  {\n";
  // The child's id comes first, so "BA" becomes a link from 101 to 100. A model with no link gets
  // no line at all and is expected under the file's root.
  for (const std::string& link : links)
    text += "\tC: \"OO\"," + id(link[0]) + "," + id(link[1]) + "\n";
  return text + "}\n";
}

// A link that would make a model its own ancestor is skipped with one line,
// however the trees came to be: a subtree linked late under a deep model, a
// model with no children moved, a subtree moved.
TEST_F(FbxModel, LoopsAreRefusedWhateverTheOrderOfLinks)
{
  TESTFOLDER folder;
  // A later link moves a model, and each link is judged against the tree as it stands then. In the
  // last case R moves from C to A, taking K along, so C may go under K. A under C is then refused,
  // since C leads up through K and R to A. B goes under K, and K under B is refused.
  struct
  {
    const char* what;
    std::vector<std::string> links;
    const char* refused; // the models whose link is refused, in order
    const char* parents; // the parents of A, B, C, R and K ('-': the file's root)
  } cases[] = {
    {"self", {"AA", "BA"}, "A", "-A---"},
    {"a late subtree closes a loop", {"BA", "CB", "KR", "RC", "AK"}, "A", "-ABCR"},
    {"a leaf moved, then a loop through it", {"BA", "KR", "KB", "AK", "RK"}, "A", "-A-KB"},
    {"a subtree moved", {"BA", "CB", "KR", "RC", "RA", "CK", "AC", "BK", "KB"}, "AK", "-KKAR"},
  };
  // The order of these letters is the order of the parents in each case, so the two must change
  // together.
  const std::string names = "ABCRK";
  for (auto& c : cases)
  {
    LOGCAPTURE log;
    MOPRA::OBJECT* object = LoadText(Nulls(names, c.links));
    ASSERT_TRUE(object) << c.what;
    std::vector<std::string> lines;
    for (const char* name = c.refused; *name; name++)
      lines.push_back(std::string("\"model.fbx\": \"Model::") + *name + "\" would be its own ancestor");
    // The order of the lines is checked too, and the equal count keeps the loop below inside both
    // lists.
    ASSERT_EQ(log.GetLines().size(), lines.size()) << c.what;
    for (size_t i = 0; i < lines.size(); i++)
      EXPECT_EQ(log.GetLines()[i].message, lines[i]) << c.what;
    for (size_t i = 0; i < names.size(); i++)
    {
      const char parent = c.parents[i];
      MOPRA::NODE* node = FindNode(object, std::string("Model::") + names[i]);
      ASSERT_TRUE(node) << c.what;
      EXPECT_EQ(node->GetParent(), FindNode(object, parent == '-' ? "root" : std::string("Model::") + parent))
          << c.what << ": " << names[i];
    }
    // Each case loads "model.fbx" again, so the last case's model is removed first. The object and
    // its nodes are gone from here on.
    MODELFILES::DeleteLoaded();
  }
}

TEST_F(FbxModel, LightsTakeTheMaxColourTimesMultiplierAndUnitScale)
{
  TESTFOLDER folder;
  // A light with the 3ds Max block, one with standard properties only, and
  // one whose attribute hangs on no model.
  auto attribute = [](int id, const std::string& properties) {
    // Each light also carries the standard Intensity and Color. They come after the given
    // properties, so the light without the 3ds Max block has only these.
    return "\tNodeAttribute: " + std::to_string(id) + ", \"NodeAttribute::\", \"Light\" {\n\t\tProperties70:  {\n" +
           properties + "\t\t\tP: \"Intensity\", \"Number\", \"\", \"A\",100\n"
                        "\t\t\tP: \"Color\", \"Color\", \"\", \"A\",1,1,1\n\t\t}\n\t\tTypeFlags: \"Light\"\n\t}\n";
  };
  // Colour 1, 0.5, 0.25 with multiplier 0.5. The expected diffuse of 25, 12.5 and 6.25 keeps the
  // colour's proportions.
  std::string max = "\t\t\tP: \"3dsMax|ParamBlock_0|Multiplier\", \"Float\", \"\", \"A\",0.5\n"
                    "\t\t\tP: \"3dsMax|ParamBlock_0|Color\", \"Color\", \"\", \"A\",1,0.5,0.25\n";
  std::string text = "GlobalSettings:  {\n\tProperties70:  {\n"
                     "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2\n\t}\n}\n"
                     "Objects:  {\n" + attribute(20, max) + attribute(21, "") + attribute(22, max) +
                     "\tModel: 30, \"Model::Lamp\", \"Light\" {\n\t\tProperties70:  {\n"
                     "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n\t\t}\n\t}\n"
                     "\tModel: 31, \"Model::Plain\", \"Light\" {\n\t}\n"
                     "\tGeometry: 40, \"Geometry::None\", \"Mesh\" {\n\t}\n"
                     "}\nConnections:  {\n\tC: \"OO\",20,30\n\tC: \"OO\",21,31\n\tC: \"OO\",22,40\n"
                     "\tC: \"OO\",30,0\n\tC: \"OO\",31,0\n}\n";
  MOPRA::OBJECT* object = LoadText(text, "lights.fbx");
  ASSERT_TRUE(object);
  // Two of three: attribute 22 is linked to geometry 40, not to a model, so it has no node to hang
  // on and makes no light.
  ASSERT_EQ(object->GetLights()->GetSize(), 2u);
  struct
  {
    const char* name;
    // The plain light is expected black: its standard Intensity of 100 and white Color are not
    // used in place of the 3ds Max values.
    float red, green, blue;
  } expected[] = {{"Model::Lamp", 25, 12.5f, 6.25f}, {"Model::Plain", 0, 0, 0}};
  for (uint32_t i = 0; i < 2; i++)
  {
    MOPRA::LIGHT* light = object->GetLights()->Get(i);
    EXPECT_EQ(light->GetType(), MOPRA::LIGHT::POINT);
    EXPECT_EQ(light->GetName(), expected[i].name);
    EXPECT_EQ(light->GetNode(), FindNode(object, expected[i].name));
    const MOPRA::COLOR& ambient = light->GetAmbient();
    // Ambient is black but has alpha 1, so it adds no light of its own.
    EXPECT_EQ(ambient.GetRed() + ambient.GetGreen() + ambient.GetBlue(), 0.0f);
    EXPECT_EQ(ambient.GetAlpha(), 1.0f);
    const MOPRA::COLOR& diffuse = light->GetDiffuse();
    EXPECT_FLOAT_EQ(diffuse.GetRed(), expected[i].red) << i;
    EXPECT_FLOAT_EQ(diffuse.GetGreen(), expected[i].green) << i;
    EXPECT_FLOAT_EQ(diffuse.GetBlue(), expected[i].blue) << i;
    EXPECT_EQ(diffuse.GetAlpha(), 1.0f);
  }
  // The 2 is the y of Lamp's "Lcl Translation", which shows that the light gets its place from its
  // model's node.
  EXPECT_EQ(object->GetLights()->Get(0)->GetNode()->GetPosition().y, 2.0f);
  // Never added to a scene: the object frees its lights (the leak checker
  // watches).
}

TEST_F(FbxModel, WideNamesAreReadAsUTF8)
{
  TESTFOLDER folder;
  MODELFILES::WriteResource("h\xc3\xa9ros.fbx", ReadFixture("quad.fbx"));
  // The wide name must become the same UTF-8 bytes the file was written under, c3 a9 for the
  // accented letter. Otherwise neither the file nor the cache entry below would be found.
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(L"h\u00e9ros.fbx", 0);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetFileName(), "h\xc3\xa9ros.fbx");
  EXPECT_EQ(MOPRA::MODEL::FindCached("h\xc3\xa9ros.fbx"), object);
  LOGCAPTURE log;
  // This character lies above U+FFFF, so where wide characters have 16 bits it is a pair. The pair
  // must become one sequence of four bytes, as the message shows.
  EXPECT_EQ(MOPRA::MODEL::LoadModel(L"\U0001F600.fbx", 0), nullptr);
  EXPECT_TRUE(log.Has("\"resources/graphics/\xf0\x9f\x98\x80.fbx\": not found"));
}

TEST_F(FbxModel, AFolderIsSaidToBeOne)
{
  TESTFOLDER folder;
  // A folder with a valid model extension gets past the choice of reader, so only opening it can
  // tell. The message must differ from the one for a missing file.
  std::filesystem::create_directories("resources/graphics/folder.fbx");
  LOGCAPTURE log;
  EXPECT_EQ(MOPRA::MODEL::LoadModel("folder.fbx", 0), nullptr);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].message, "\"resources/graphics/folder.fbx\": is a folder");
}

TEST_F(FbxModel, PivotsNotAppliedAreSaidOnce)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  // The start of the first scaling line. Pivot lines inserted here land among the properties of
  // that same model.
  size_t line = text.find("\t\t\tP: \"Lcl Scaling\"");
  ASSERT_NE(line, std::string::npos);
  struct
  {
    const char* pivots;
    const char* message;
  } cases[] = {
    {"", nullptr},
    {"\t\t\tP: \"RotationPivot\", \"Vector3D\", \"\", \"A\",0,0,0\n", nullptr},
    {"\t\t\tP: \"RotationPivot\", \"Vector3D\", \"\", \"A\",0,1,0\n"
     "\t\t\tP: \"ScalingOffset\", \"Vector3D\", \"\", \"A\",2,0,0\n",
     "non-zero RotationPivot, ScalingOffset not applied"},
  };
  int file = 0;
  for (auto& c : cases)
  {
    // Changing a copy keeps the insert position valid for the next case and stops pivots from
    // adding up.
    std::string changed = text;
    changed.insert(line, c.pivots);
    LOGCAPTURE log;
    // A name of its own: a loaded model is cached by name.
    ASSERT_TRUE(LoadText(changed, "pivots" + std::to_string(file++) + ".fbx")) << c.pivots;
    // Counts only the lines about pivots, so other log lines do not matter. A pivot of 0,0,0 must
    // give none, and two non-zero pivots must share one line.
    size_t said = 0;
    for (const LOGCAPTURE::LINE& entry : log.GetLines())
      said += entry.message.find("not applied") != std::string::npos;
    EXPECT_EQ(said, c.message ? 1u : 0u) << c.pivots;
    for (const LOGCAPTURE::LINE& entry : log.GetLines())
      if (c.message && entry.message.find("not applied") != std::string::npos)
      {
        EXPECT_NE(entry.message.find(c.message), std::string::npos) << entry.message;
      }
  }
}

// Parts must be told apart by id. If they were matched by name, both would end up with the same
// node or mesh, or one would be lost.
TEST_F(FbxModel, TwoModelsOfOneNameGiveTwoParts)
{
  TESTFOLDER folder;
  MOPRA::OBJECT* object = LoadText(ReadFixture("fbx-two-models-one-name.fbx"), "twins.fbx");
  ASSERT_TRUE(object);
  ASSERT_EQ(object->GetParts()->GetSize(), 2u);
  EXPECT_NE(object->GetParts()->Get(0)->GetMesh(), object->GetParts()->Get(1)->GetMesh());
  EXPECT_NE(object->GetParts()->Get(0)->GetNode(), object->GetParts()->Get(1)->GetNode());
}

// A geometry is one part of each model it is linked to, however often the
// link is given, in the order of the first links.
TEST_F(FbxModel, AGeometryLinkedTwiceToAModelIsOnePart)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  // The searched line is 19 characters long with its tab and line end, so the new links go right
  // behind it. Geometry 2000 is then linked to 1000, 1000, 1001, 1000, 1001, which must give the
  // parts Body and Arm.
  text.insert(text.find("\tC: \"OO\",2000,1000\n") + 19,
              "\tC: \"OO\",2000,1000\n\tC: \"OO\",2000,1001\n\tC: \"OO\",2000,1000\n\tC: \"OO\",2000,1001\n");
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  ASSERT_EQ(object->GetParts()->GetSize(), 2u);
  EXPECT_EQ(object->GetParts()->Get(0)->GetNode(), FindNode(object, "Model::Body"));
  EXPECT_EQ(object->GetParts()->Get(1)->GetNode(), FindNode(object, "Model::Arm"));
  // Both parts use one mesh, built once for the geometry; only their nodes differ.
  EXPECT_EQ(object->GetParts()->Get(0)->GetMesh(), object->GetParts()->Get(1)->GetMesh());
}

TEST_F(FbxModel, EveryPrefixIsRefusedExactlyWhenOneLineSaysSo)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("fbx-two-models-one-name.fbx");
  ASSERT_GT(text.size(), 100u);
  // Runs from the empty text to the whole file, both included.
  for (size_t n = 0; n <= text.size(); n++)
  {
    LOGCAPTURE log;
    // A name for each length, so that no load can be answered from the cache by an earlier prefix.
    MOPRA::OBJECT* object = LoadText(text.substr(0, n), "prefix" + std::to_string(n) + ".fbx");
    size_t errors = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      errors += line.level >= 4;
    // Works both ways: a refusal needs exactly one error, and a model that loads must not log
    // exactly one.
    EXPECT_EQ(object == nullptr, errors == 1) << n;
    if (!object)
    {
      // A refusal logs nothing besides its error, not even a line of a lower level.
      EXPECT_EQ(log.GetLines().size(), 1u) << n;
    }
  }
}

TEST_F(FbxModel, EveryPrefixLoadsOrFailsCleanly)
{
  TESTFOLDER folder;
  std::string text = ReadFixture("quad.fbx");
  std::filesystem::create_directories("resources/graphics");
  size_t refused = 0;
  // Steps of 7 may miss the full length, so the whole text is loaded by itself after the loop.
  for (size_t n = 0; n <= text.size(); n += 7)
  {
    LOGCAPTURE log;
    MOPRA::OBJECT* object = LoadText(text.substr(0, n), "prefix.fbx");
    if (!object)
    {
      refused++;
      EXPECT_EQ(log.GetLines().size(), 1u) << n;
      continue;
    }
    // What loads is whole: every part has its mesh.
    for (uint32_t i = 0; i < object->GetParts()->size; i++)
      EXPECT_NE(object->GetParts()->Get(i)->GetMesh(), nullptr) << n;
  }
  // Makes sure the refusal branch was reached at least once.
  EXPECT_GT(refused, 0u);
  // Loaded under the name the prefixes used, to show that the refused and shorter files before it
  // leave nothing behind that spoils a good load.
  MOPRA::OBJECT* whole = LoadText(text, "prefix.fbx");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->GetParts()->size, 1u);
  EXPECT_NE(whole->GetParts()->Get(0)->GetMesh(), nullptr);
}
} // namespace
