#ifndef MOPRA_BENCH_FBXBENCHHIERARCHY_H
#define MOPRA_BENCH_FBXBENCHHIERARCHY_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>


// The generated hierarchy files of the FBX benchmarks: FBX 7 text with a
// top Null model "Top" and N Null models "N0".. under it, either one chain
// (each the child of the one before) or wide (all children of the top); or
// a chain of N Mesh models, each with a triangle of its own.
// The top's Y rotation is keyed from 0 to 90 degrees over one second, so
// that every node's world matrix changes each frame.
namespace FBXBENCHHIERARCHY
{
enum SHAPE
{
  CHAIN,
  WIDE,
  MESHCHAIN
};

const long long STOP = 46186158000LL; // one second in FBX ticks
const long long TOP = 1000000;        // the top model's id

const long long GEOMETRY = 3000000; // the first triangle's id

inline std::string Model(long long id, const std::string& name, int x, double y, const char* kind = "Null")
{
  char position[64];
  snprintf(position, sizeof position, "%d,%g,0", x, y);
  return "\tModel: " + std::to_string(id) + ", \"Model::" + name + "\", \"" + kind +
         "\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
         "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," +
         position + "\n\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,1\n\t\t}\n\t}\n";
}

// The animation stack, layer, curve node and curve keying the top.
inline std::string Animation()
{
  const std::string stop = std::to_string(STOP);
  return "\tAnimationStack: 300, \"AnimStack::Take\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," +
         stop + "\n\t\t\tP: \"ReferenceStop\", \"KTime\", \"Time\", \"\"," + stop +
         "\n\t\t}\n\t}\n"
         "\tAnimationLayer: 400, \"AnimLayer::BaseLayer\", \"\" {\n\t}\n"
         "\tAnimationCurveNode: 500, \"AnimCurveNode::R\", \"\" {\n\t\tProperties70:  {\n"
         "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
         "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",1\n\t\t}\n\t}\n"
         "\tAnimationCurve: 501, \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n"
         "\t\tKeyTime: *2 {\n\t\t\ta: 0," +
         stop +
         "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0,90\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 260\n\t\t}\n"
         "\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,218434821,0\n\t\t}\n"
         "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
}

inline std::string Link(long long child, long long parent)
{
  return "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n";
}

inline std::string Triangle(long long id)
{
  return "\tGeometry: " + std::to_string(id) +
         ", \"Geometry::T\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,0.01,0,0,0,0.01,0\n\t\t}\n"
         "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n";
}

inline std::string Generate(SHAPE shape, int count)
{
  std::string text =
      "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n"
      "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n\t\tProperties70:  {\n"
      "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"Hand\"\n\t\t}\n\t}\n}\n"
      "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
      "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\nObjects:  {\n";
  std::string links = Link(TOP, 0);
  text += Model(TOP, "Top", 0, 0.0);
  for (int k = 0; k < count; k++)
  {
    const long long id = TOP + 1 + k;
    const bool chain = shape != WIDE, meshes = shape == MESHCHAIN;
    text += Model(id, "N" + std::to_string(k), chain ? 0 : k % 100, chain ? 0.01 : k / 100, meshes ? "Mesh" : "Null");
    links += Link(id, chain ? id - 1 : TOP);
    if (meshes)
      text += Triangle(GEOMETRY + k), links += Link(GEOMETRY + k, id);
  }
  text += Animation() + "}\nConnections:  {\n" + links +
          "\tC: \"OO\",400,300\n\tC: \"OO\",500,400\n\tC: \"OP\",500," + std::to_string(TOP) +
          ", \"Lcl Rotation\"\n\tC: \"OP\",501,500, \"d|Y\"\n}\n";
  const std::string stop = std::to_string(STOP);
  text += "Takes:  {\n\tCurrent: \"Take\"\n\tTake: \"Take\" {\n\t\tFileName: \"Take.tak\"\n\t\tLocalTime: 0," + stop +
          "\n\t\tReferenceTime: 0," + stop + "\n\t}\n}\n";
  return text;
}

// The file's name in a folder: "chain1000.fbx", "wide100000.fbx",
// "meshchain1000.fbx".
inline std::string Name(SHAPE shape, int count)
{
  const char* names[] = {"chain", "wide", "meshchain"};
  return names[shape] + std::to_string(count) + ".fbx";
}

// Writes the text as the named file of the folder unless one of the same
// size is there; its path.
inline std::string WriteText(const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  std::error_code missing;
  if (std::filesystem::file_size(path, missing) != text.size())
    std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string Write(const std::filesystem::path& folder, SHAPE shape, int count)
{
  return WriteText(folder, Name(shape, count), Generate(shape, count));
}
} // namespace FBXBENCHHIERARCHY

#endif
