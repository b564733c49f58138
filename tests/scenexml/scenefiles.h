#ifndef MOPRA_TESTS_SCENEXML_SCENEFILES_H
#define MOPRA_TESTS_SCENEXML_SCENEFILES_H

// Resource folders for scene descriptions: "graphics" (descriptions and
// small OBJ/MTL layers), "fonts" (Debian's Liberation Sans under the
// engine's default name) and "sounds" (sox tones).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "platform/pathmanager.h"

namespace SCENEFILES
{
namespace fs = std::filesystem;

// Two coloured quads, one per layer file, each its own element.
inline const char* RED_OBJ = "mtllib colours.mtl\n# object RedQuad\nv -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\n"
                             "vt 0 0\nvn 0 0 1\nusemtl Red\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n";
inline const char* BLUE_OBJ = "mtllib colours.mtl\n# object BlueQuad\nv 0 -1 0\nv 1 -1 0\nv 1 1 0\nv 0 1 0\n"
                              "vt 0 0\nvn 0 0 1\nusemtl Blue\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n";
inline const char* COLOURS_MTL = "newmtl Red\nKd 1 0 0\nd 1\nillum 0\nnewmtl Blue\nKd 0 0 1\nd 1\nillum 0\n";

inline void Write(const fs::path& file, const std::string& bytes)
{
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline bool Run(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Fills resources with the three folders and makes them the resource folders.
inline void Prepare(const fs::path& resources)
{
  fs::create_directories(resources / "sounds");
  Write(resources / "graphics" / "red.obj", RED_OBJ);
  Write(resources / "graphics" / "blue.obj", BLUE_OBJ);
  Write(resources / "graphics" / "colours.mtl", COLOURS_MTL);
  fs::create_directories(resources / "fonts");
  fs::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", resources / "fonts" / "arial.ttf",
                fs::copy_options::overwrite_existing);
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  paths->SetBasePath(GRPSTRING(resources.string().c_str()).Get());
  paths->AddPath(u"graphics");
  paths->AddPath(u"fonts");
  paths->AddPath(u"sounds");
}

// A sine tone in the "sounds" folder (16-bit mono).
inline void Tone(const fs::path& resources, const std::string& name, int frequency, double seconds)
{
  ASSERT_TRUE(Run("sox -n -r 44100 -c 1 -b 16 \"" + (resources / "sounds" / name).string() + "\" synth " +
                  std::to_string(seconds) + " sine " + std::to_string(frequency)));
}

// A description is checked by xmllint before it is used.
inline void Description(const fs::path& resources, const std::string& name, const std::string& text)
{
  fs::path file = resources / "graphics" / name;
  Write(file, text);
  ASSERT_TRUE(Run("xmllint --noout \"" + file.string() + "\"")) << text;
}

// A node of that name in the object (text boxes are made on named nodes).
inline GRPNODE* AddNode(GRPOBJECT& object, const char16_t* name)
{
  GRPNODE* node = object.CreateNode();
  node->SetName(name);
  return node;
}
} // namespace SCENEFILES

#endif
