/*
 * Writes small text FBX models into a temporary resource folder and tests what GAMEASSETS::Check
 * reports about them. Model builds the file text, MODELFILES puts it on disk, and Check is given a
 * list of needs and fills in the first one that fails. Loaded models are shared between checks, so
 * they are deleted after a fixture test and also before files of the same name are written again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "game/gameassets.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/testfolder.h"

namespace
{
// A text FBX with one mesh part (when asked) under "Model::Body" and one
// empty node of each given name.
std::string Model(bool withPart, const std::vector<std::string>& nodes)
{
  std::string objects;
  std::string connections;
  if (withPart)
  {
    // The last index of an FBX polygon is stored as its bitwise complement, so 0,1,-3 is one
    // triangle over the vertices 0, 1 and 2.
    objects += "\tGeometry: 2000, \"Geometry::Body\", \"Mesh\" {\n"
               "\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
               "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
               "\tModel: 1000, \"Model::Body\", \"Mesh\" {\n\t}\n";
    // A connection runs from child to parent: the model hangs under the root, which is id 0, and
    // the geometry under the model.
    connections += "\tC: \"OO\",1000,0\n\tC: \"OO\",2000,1000\n";
  }
  for (size_t i = 0; i < nodes.size(); i++)
  {
    // Node ids start at 3000 to stay clear of 1000 and 2000, which the mesh part uses; two nodes
    // get 3000 and 3001.
    std::string id = std::to_string(3000 + i);
    objects += "\tModel: " + id + ", \"" + nodes[i] + "\", \"Null\" {\n\t}\n";
    connections += "\tC: \"OO\"," + id + ",0\n";
  }
  return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
         "Objects:  {\n" + objects + "}\nConnections:  {\n" + connections + "}\n";
}

class GameAssets : public ::testing::Test
{
protected:
  void TearDown() override { MODELFILES::DeleteLoaded(); }
};
} // namespace

TEST_F(GameAssets, NamesTheFirstMissingModelOrNode)
{
  TESTFOLDER folder;
  const std::vector<GAMEASSETS::NEED> needs = {
      {"soldier.fbx", true, {"Model::mixamorig:Head", "Model::mixamorig:Hips"}},
      {"axe.fbx", true, {}},
  };
  struct ROW
  {
    const char* what;
    std::string soldier;
    std::string axe;
    const char* missing;
  };
  // Needs are met in order, so a fault in the soldier hides the missing axe. An unreadable file
  // gives the same text as an absent one.
  const ROW rows[] = {
      {"no files", "", "", "model \"soldier.fbx\""},
      {"broken soldier", "not an fbx file", "", "model \"soldier.fbx\""},
      {"no part", Model(false, {"Model::mixamorig:Head", "Model::mixamorig:Hips"}), "",
       "part 0 of \"soldier.fbx\""},
      {"no hips", Model(true, {"Model::mixamorig:Head"}), "",
       "node \"Model::mixamorig:Hips\" of \"soldier.fbx\""},
      {"no axe", Model(true, {"Model::mixamorig:Head", "Model::mixamorig:Hips"}), "",
       "model \"axe.fbx\""},
      {"all there", Model(true, {"Model::mixamorig:Head", "Model::mixamorig:Hips"}), Model(true, {}), ""},
  };
  for (const ROW& row : rows)
  {
    // Clears the files of the row before; an empty text below then really means that there is no
    // file.
    std::filesystem::remove_all("resources/graphics");
    // Registered objects leave the cache as they are deleted.
    MOPRA::OBJECT::DeleteAll();
    if (!row.soldier.empty())
      MODELFILES::WriteResource("soldier.fbx", row.soldier);
    if (!row.axe.empty())
      MODELFILES::WriteResource("axe.fbx", row.axe);
    std::string missing;
    bool ok = GAMEASSETS::Check(needs, missing);
    EXPECT_EQ(ok, std::string(row.missing).empty()) << row.what;
    EXPECT_EQ(missing, row.missing) << row.what;
  }
}

TEST_F(GameAssets, EmptyResourceFolderMissesTheHeroine)
{
  TESTFOLDER folder;
  std::string missing;
  EXPECT_FALSE(GAMEASSETS::Check(missing));
  EXPECT_EQ(missing, "model \"nivra.mopra\"");
}

// A soldier wears its suit's head: each of the four is needed with its
// first part.
TEST(GameAssetsTable, EachSuitHeadIsRequired)
{
  for (const char* head : {"heart_head.fbx", "diamond_head.fbx", "spade_head.fbx", "club_head.fbx"})
  {
    bool needed = false;
    // A head listed more than once passes if one of its entries asks for the first part.
    for (const GAMEASSETS::NEED& need : GAMEASSETS::GetNeeds())
      needed = needed || (need.model == head && need.firstPart);
    EXPECT_TRUE(needed) << head;
  }
}

TEST_F(GameAssets, RefusedModelGivesTheFileAndTheReadersReason)
{
  TESTFOLDER folder;
  MOPRA::OBJECT::DeleteAll();
  MODELFILES::WriteResource("soldier.fbx", "not an fbx file");
  GAMEASSETS::MISSING missing;
  EXPECT_FALSE(GAMEASSETS::Check({{"soldier.fbx", true, {}}}, missing));
  EXPECT_EQ("soldier.fbx", missing.model);
  // The file itself was refused, so no part or node is named as lacking.
  EXPECT_EQ("", missing.lack);
  EXPECT_EQ("soldier.fbx", missing.file);
  EXPECT_FALSE(missing.reason.empty());
  // The name is already in file, so the reason must not repeat it.
  EXPECT_EQ(std::string::npos, missing.reason.find("soldier.fbx")) << missing.reason;
}
