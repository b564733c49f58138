#ifndef MOPRA_TESTS_IMPORT_FBXMODELTEXT_H
#define MOPRA_TESTS_IMPORT_FBXMODELTEXT_H

#include <string>

#include "graphics/grpobject.h"
#include "import/grpmodelfbx.h"

// Small FBX 7.4 text scenes written by hand for the model reader's tests.
namespace FBXMODELTEXT
{
// The text with every two blanks that open a line turned into a TAB, as
// exporters indent (the reader skips TABs, not blanks).
inline std::string Tabs(const std::string& text)
{
  std::string out;
  bool start = true;
  for (size_t k = 0; k < text.size(); k++)
  {
    if (start && text.compare(k, 2, "  ") == 0)
    {
      out += '\t';
      k++;
      continue;
    }
    start = text[k] == '\n';
    out += text[k];
  }
  return out;
}

// A whole file: the usual top-level sections around the objects and
// connections given (both indented with two blanks a level).
inline std::string Scene(const std::string& objects, const std::string& connections)
{
  return "; FBX 7.4.0 project file\n"
         "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
         "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\n"
         "Documents:  {\n\tCount: 1\n}\nReferences:  {\n}\nDefinitions:  {\n\tVersion: 100\n}\n"
         "Objects:  {\n" +
         Tabs(objects) + "}\nConnections:  {\n" + Tabs(connections) + "}\nTakes:  {\n\tCurrent: \"\"\n}\n";
}

// One load of a text into a new object, which the test owns.
struct LOAD
{
  explicit LOAD(const std::string& text, const char16_t* path = u"scene.fbx", GRPOBJECT* into = nullptr)
      : object(into ? into : new GRPOBJECT()), owned(!into)
  {
    reader.SetObject(object);
    result = reader.LoadText(text, path);
  }
  ~LOAD()
  {
    if (owned)
      delete object;
  }
  LOAD(const LOAD&) = delete;
  LOAD& operator=(const LOAD&) = delete;

  GRPMODELFBX reader;
  GRPOBJECT* object;
  GRPOBJECT* result = nullptr;
  bool owned;
};
} // namespace FBXMODELTEXT

#endif
