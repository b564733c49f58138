#ifndef MOPRA_TESTS_IMPORT_FBXSCENETEXT_H
#define MOPRA_TESTS_IMPORT_FBXSCENETEXT_H

// Small FBX 7 text files written by the tests of both FBX readers: header,
// objects with their "Properties70", arrays and connections; and the
// matrix checks against glm.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpmatrix.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

inline std::string Header(const char* application)
{
  return std::string("; FBX 7.4.0 project file\nFBXHeaderExtension:  "
                     "{\n\tSceneInfo: \"SceneInfo::GlobalInfo\", "
                     "\"UserData\" {\n\t\tProperties70:  {\n\t\t\tP: "
                     "\"Original|ApplicationName\", \"KString\", "
                     "\"\", \"\", \"") +
         application + "\"\n\t\t}\n\t}\n}\n";
}

// A P line of a "Properties70" block.
inline std::string P(const std::string& name, const std::string& type, const std::string& value)
{
  return "\t\t\tP: \"" + name + "\", \"" + type + "\", \"\", \"A\"," + value + "\n";
}

// An object block; properties go into its "Properties70", body after it.
inline std::string Object(const std::string& key, uint64_t id, const std::string& name, const std::string& kind,
                   const std::string& properties = "", const std::string& body = "")
{
  std::string text = "\t" + key + ": " + std::to_string(id) + ", \"" + name + "\", \"" + kind + "\" {\n";
  if (!properties.empty())
    text += "\t\tProperties70:  {\n" + properties + "\t\t}\n";
  return text + body + "\t}\n";
}

inline std::string Array(const std::string& key, const std::string& values)
{
  size_t count = values.empty() ? 0 : 1;
  for (char c : values)
    count += c == ',';
  return "\t\t" + key + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// The text cut right after the name of each of its blocks (the keyword and
// its colon of every line that opens a brace), each with that name.
struct NAMECUT
{
  std::string name;
  std::string text;
};
inline std::vector<NAMECUT> CutsAfterBlockNames(const std::string& text)
{
  std::vector<NAMECUT> cuts;
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
  {
    const size_t line = text.rfind('\n', open) + 1;
    const size_t keyword = text.find_first_not_of(" \t", line);
    const size_t colon = text.find(':', keyword);
    if (colon < open)
      cuts.push_back({text.substr(keyword, colon + 1 - keyword), text.substr(0, colon + 1)});
  }
  return cuts;
}

inline std::string OO(uint64_t from, uint64_t to)
{
  return "\tC: \"OO\"," + std::to_string(from) + "," + std::to_string(to) + "\n";
}

inline std::string OP(uint64_t from, uint64_t to, const std::string& property)
{
  return "\tC: \"OP\"," + std::to_string(from) + "," + std::to_string(to) + ", \"" + property + "\"\n";
}

inline std::string File(const std::string& objects, const std::string& links, const char* application = "Blender",
                 const std::string& settings = "")
{
  return Header(application) + settings + "Objects:  {\n" + objects + "}\nConnections:  {\n" + links + "}\n";
}

inline std::string Triangle(uint64_t id, const std::string& name = "Geometry::T")
{
  return Object("Geometry", id, name, "Mesh", "",
                Array("Vertices", "0,0,0,1,0,0,0,1,0") + Array("PolygonVertexIndex", "0,1,-3"));
}

// Files of parent links between Null models "Model::N1".."Model::N<models>",
// with the parent each listed model must end with (0: the root, where a
// model whose parent links were refused as loops hangs).
struct PARENTLINKS
{
  const char* name;
  uint64_t models;
  std::string links;
  std::vector<std::pair<uint64_t, uint64_t>> parents;

  std::string Text() const
  {
    std::string objects;
    for (uint64_t id = 1; id <= models; id++)
      objects += Object("Model", id, "Model::N" + std::to_string(id), "Null");
    return File(objects, links);
  }
  // Checks each listed model's parent in the loaded object.
  void Expect(GRPOBJECT* object) const
  {
    auto named = [object](uint64_t id) { return object->GetNode(("Model::N" + std::to_string(id)).c_str()); };
    for (const auto& [model, parent] : parents)
    {
      GRPNODE* node = named(model);
      ASSERT_NE(node, nullptr) << model;
      EXPECT_EQ(node->GetAttachedTo(), parent ? named(parent) : object->GetRootNode()) << model;
    }
  }
};

// A chain of 100,000 linked top down, and one of 10,000 linked bottom up,
// then each one's top under its bottom (refused: the top hangs under the
// root); and a node moved from under one node to another, after which a
// link that looped before is made and one that loops now refused.
inline std::vector<PARENTLINKS> ParentLinkCases()
{
  auto chain = [](uint64_t deep) {
    return std::vector<std::pair<uint64_t, uint64_t>>{{1, 0}, {2, 1}, {deep / 2, deep / 2 - 1}, {deep, deep - 1}};
  };
  const uint64_t deep = 100000, shorter = 10000;
  std::string down, up;
  for (uint64_t id = 2; id <= deep; id++)
    down += OO(id, id - 1);
  for (uint64_t id = shorter; id >= 2; id--)
    up += OO(id, id - 1);
  return {
      {"chain top down", deep, down + OO(1, deep), chain(deep)},
      {"chain bottom up", shorter, up + OO(1, shorter), chain(shorter)},
      {"moved node", 4, OO(2, 1) + OO(3, 2) + OO(2, 4) + OO(1, 3) + OO(4, 1), {{1, 3}, {2, 4}, {3, 2}, {4, 0}}},
  };
}

inline void ExpectMatrix(const GRPMATRIX& actual, const glm::mat4& expected, const std::string& what)
{
  const float* e = glm::value_ptr(expected);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(actual.m[i], e[i], 1e-4f) << what << " element " << i;
}

inline glm::mat4 Euler(glm::vec3 degrees)
{
  glm::mat4 m(1.0f);
  m = glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
  return glm::rotate(m, glm::radians(degrees.x), glm::vec3(1, 0, 0));
}

#endif
