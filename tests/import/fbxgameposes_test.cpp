// The game's FBX files through the three readers: every node's world matrix
// and sampled vertices (skinned ones through their bones) at the first key,
// between keys and at the last key, for each file and for each model +
// animation pair the descriptions load (the entity reader's). GRPFILE3DFBX
// refuses the game's files (no application name). data/fbx-game-poses.txt holds the
// values these files give; they are right, and must stay as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpmateriallibrary.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxposes.h"
#include "tests/support/testfolder.h"

namespace
{
using FBXPOSES::ROW;

const char* const GAME = MOPRA_TEST_DATA "/../../../resources/graphics/";
const char* const EXPECTED = MOPRA_TEST_DATA "/fbx-game-poses.txt";

const char* const FILES[] = {"axe.fbx",          "card_attack.fbx", "card_death.fbx",  "card_model.fbx",
                             "card_walk.fbx",    "club_head.fbx",   "diamond_head.fbx", "heart_head.fbx",
                             "justcard.fbx",     "minigun.FBX",     "nivra_death.fbx", "nivra_idle.fbx",
                             "nivra_model.fbx",  "nivra_run.fbx",   "spade_head.fbx"};

// The descriptions' pairs: description, model, animation file and its id.
const struct PAIR
{
  const char* description;
  const char* model;
  const char* animation;
  int32_t id;
} PAIRS[] = {
    {"card.mopra", "card_model.fbx", "card_walk.fbx", 2},   {"card.mopra", "card_model.fbx", "card_attack.fbx", 3},
    {"card.mopra", "card_model.fbx", "card_death.fbx", 4},  {"nivra.mopra", "nivra_model.fbx", "nivra_idle.fbx", 1},
    {"nivra.mopra", "nivra_model.fbx", "nivra_death.fbx", 3}, {"nivra.mopra", "nivra_model.fbx", "nivra_run.fbx", 4},
};

const float FRACTIONS[] = {0.0f, 0.37f, 1.0f};

std::string Read(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Entry(const char* model, const char* animation)
{
  return animation ? std::string(model) + "+" + animation : std::string(model);
}

//--- the entity reader

void EntityEntry(MOPRA::OBJECT* object, int32_t id, const std::string& entry, std::vector<ROW>& rows)
{
  for (float fraction : FRACTIONS)
  {
    FBXPOSES::EntityPose(object, id, fraction);
    FBXPOSES::EntityRows(object, "entity " + entry + " " + FBXPOSES::Number(fraction), rows);
  }
}

void EntityRows(std::vector<ROW>& rows)
{
  TESTFOLDER folder;
  for (const char* name : FILES)
    MODELFILES::WriteResource(name, Read(std::string(GAME) + name));
  for (const char* name : {"card.mopra", "nivra.mopra"})
    MODELFILES::WriteResource(name, Read(std::string(GAME) + name));
  for (const char* name : FILES)
  {
    MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(name, 0);
    ASSERT_TRUE(object) << name;
    EntityEntry(object, 0, Entry(name, nullptr), rows);
    MODELFILES::DeleteLoaded();
  }
  for (const PAIR& pair : PAIRS)
  {
    MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(pair.description, 0);
    ASSERT_TRUE(object) << pair.description;
    EntityEntry(object, pair.id, Entry(pair.model, pair.animation), rows);
    MODELFILES::DeleteLoaded();
  }
}

//--- the classic readers

GRPOBJECT* ClassicLoad(const std::string& reader, const std::string& name, GRPOBJECT* object)
{
  return LoadClassic(reader, Read(std::string(GAME) + name), GRPSTRING(name).Get(), object);
}

std::vector<GRPANIMATION::STACK*> Stacks(GRPOBJECT* object)
{
  std::vector<GRPANIMATION::STACK*> found;
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  if (control)
    for (uint32_t i = 0; i < control->GetStacks()->values.size; i++)
      found.push_back(control->GetStacks()->values.data[i]);
  return found;
}

// The descriptions, and so the pairs, are read by the entity reader only.
void ClassicEntry(const std::string& reader, const char* model, std::vector<ROW>& rows)
{
  GRPOBJECT object;
  // GRPFILE3DFBX refuses files without an application name (the game's).
  if (ClassicLoad(reader, model, &object) != &object)
  {
    rows.push_back({reader + " " + model + " refused", {}});
    GRPMATERIALLIBRARY::DelInstance();
    return;
  }
  std::vector<GRPANIMATION::STACK*> stacks = Stacks(&object);
  GRPANIMATION::STACK* stack = stacks.empty() ? nullptr : stacks[0];
  int64_t first = 0, last = 0;
  if (stack)
    FBXPOSES::ClassicRange(stack, &first, &last);
  for (float fraction : FRACTIONS)
  {
    if (stack)
      FBXPOSES::ClassicPose(stack, first + (int64_t)((double)(last - first) * fraction));
    FBXPOSES::ClassicRows(&object, reader + " " + model + " " + FBXPOSES::Number(fraction), rows);
  }
  GRPMATERIALLIBRARY::DelInstance();
}

void ClassicRows(std::vector<ROW>& rows)
{
  for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
  {
    for (const char* name : FILES)
      ClassicEntry(reader, name, rows);
  }
}

std::vector<ROW> AllRows()
{
  std::vector<ROW> rows;
  EntityRows(rows);
  ClassicRows(rows);
  return rows;
}

std::map<std::string, std::vector<double>> ReadExpected()
{
  std::map<std::string, std::vector<double>> expected;
  std::ifstream file(EXPECTED);
  std::string line;
  while (std::getline(file, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    size_t bar = line.find(" |");
    if (bar == std::string::npos)
      continue;
    std::istringstream numbers(line.substr(bar + 2));
    std::vector<double>& values = expected[line.substr(0, bar)];
    double value;
    while (numbers >> value)
      values.push_back(value);
  }
  return expected;
}
} // namespace

TEST(FbxGamePoses, EveryReaderKeepsTheGameFilesValues)
{
  std::map<std::string, std::vector<double>> expected = ReadExpected();
  ASSERT_FALSE(expected.empty()) << EXPECTED;
  std::vector<ROW> rows = AllRows();
  EXPECT_EQ(rows.size(), expected.size());
  for (const ROW& row : rows)
  {
    auto found = expected.find(row.key);
    ASSERT_NE(found, expected.end()) << row.key;
    ASSERT_EQ(found->second.size(), row.values.size()) << row.key;
    for (size_t i = 0; i < row.values.size(); i++)
    {
      double want = found->second[i];
      EXPECT_NEAR(row.values[i], want, 1e-5 + 1e-5 * std::fabs(want)) << row.key << " value " << i;
    }
  }
}

// Writes the table from the readers as they are (run by hand, with
// --gtest_also_run_disabled_tests, only where the values are known right).
TEST(FbxGamePoses, DISABLED_Record)
{
  std::ofstream out(EXPECTED);
  out << "# <reader> <file[+animation]> <fraction of the take> node|part|element <index:name> [corner] | values\n";
  for (const ROW& row : AllRows())
  {
    out << row.key << " |";
    for (double value : row.values)
      out << " " << FBXPOSES::Number(value);
    out << "\n";
  }
}
