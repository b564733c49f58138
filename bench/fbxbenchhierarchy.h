#ifndef MOPRA_BENCH_FBXBENCHHIERARCHY_H
#define MOPRA_BENCH_FBXBENCHHIERARCHY_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>


// The generated hierarchy files of the FBX benchmarks: FBX 7 text with a
// top Null model "Top" and N Null models "N0".. under it, either one chain
// (each the child of the one before) or wide (all children of the top); or
// N Mesh models, each with a triangle of its own, in a chain or wide; or a
// chain of N/2 with N/4 two-model subtrees, each linked under the chain's
// deepest model after all other links (late); or N LimbNode bones under
// the top, a Mesh model "Body" of N control points (N/3 triangles) and a
// skin of N clusters, each weighting one point to its own bone.
// The top's Y rotation is keyed from 0 to 90 degrees over one second, so
// that every node's world matrix changes each frame.
namespace FBXBENCHHIERARCHY
{
enum SHAPE
{
  CHAIN,
  WIDE,
  MESHCHAIN,
  MESHWIDE,
  LATESUB,
  SKIN
};

const long long STOP = 46186158000LL; // one second in FBX ticks
const long long TOP = 1000000;        // the top model's id

const long long GEOMETRY = 3000000; // the first triangle's id
// The skin shape's body model, its skin and its first cluster.
const long long BODY = 2000000, SKINID = 4000000, CLUSTER = 5000000;

// A model; properties (whole "P:" lines) follow its own two.
inline std::string Model(long long id, const std::string& name, int x, double y, const char* kind = "Null",
                         const std::string& properties = "")
{
  char position[64];
  snprintf(position, sizeof position, "%d,%g,0", x, y);
  return "\tModel: " + std::to_string(id) + ", \"Model::" + name + "\", \"" + kind +
         "\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
         "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," +
         position + "\n\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",0,0,1\n" + properties +
         "\t\t}\n\t}\n";
}

// A curve of two keys, 0 at the start and value one second later.
inline std::string Curve(long long id, const std::string& value)
{
  return "\tAnimationCurve: " + std::to_string(id) +
         ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n"
         "\t\tKeyTime: *2 {\n\t\t\ta: 0," +
         std::to_string(STOP) + "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0," + value +
         "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 260\n\t\t}\n"
         "\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,218434821,0\n\t\t}\n"
         "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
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
         "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",1\n\t\t}\n\t}\n" +
         Curve(501, "90");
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

// "name: *count {\n a: v,v,...\n}\n" from the values text (trailing comma
// dropped).
inline std::string Array(const char* name, size_t count, std::string values)
{
  if (!values.empty())
    values.pop_back();
  return std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// The skin shape's body, skin, bones and clusters below the top.
inline void Skin(int count, std::string& text, std::string& links)
{
  // Triangles (3t, 3t+1, 3t+2), the last index of each negated less one.
  const int corners = count / 3 * 3;
  std::string vertices, polygons;
  for (int p = 0; p < count; p++)
  {
    char point[64];
    snprintf(point, sizeof point, "%g,%g,%g,", p % 100 * 0.01, p / 100 * 0.01, p % 3 * 0.01);
    vertices += point;
    if (p < corners)
      polygons += std::to_string(p % 3 == 2 ? -p - 1 : p) + ",";
  }
  text += Model(BODY, "Body", 0, 0.0, "Mesh") + "\tGeometry: " + std::to_string(GEOMETRY) +
          ", \"Geometry::Body\", \"Mesh\" {\n" + Array("Vertices", 3 * (size_t)count, vertices) +
          Array("PolygonVertexIndex", (size_t)corners, polygons) + "\t}\n\tDeformer: " + std::to_string(SKINID) +
          ", \"Deformer::Skin\", \"Skin\" {\n\t}\n";
  links += Link(BODY, TOP) + Link(GEOMETRY, BODY) + Link(SKINID, GEOMETRY);
  const std::string identity = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,";
  for (int k = 0; k < count; k++)
  {
    const long long bone = TOP + 1 + k, cluster = CLUSTER + k;
    text += Model(bone, "B" + std::to_string(k), k % 100, k / 100 * 0.01, "LimbNode") + "\tDeformer: " +
            std::to_string(cluster) + ", \"SubDeformer::C" + std::to_string(k) + "\", \"Cluster\" {\n" +
            Array("Indexes", 1, std::to_string(k) + ",") + Array("Weights", 1, "1,") + Array("Transform", 16, identity) +
            Array("TransformLink", 16, identity) + "\t}\n";
    links += Link(bone, TOP) + Link(cluster, SKINID) + Link(bone, cluster);
  }
}

// The models and their links below the top.
inline void Models(SHAPE shape, int count, std::string& text, std::string& links)
{
  const bool late = shape == LATESUB, chain = shape != WIDE && shape != MESHWIDE,
             meshes = shape == MESHCHAIN || shape == MESHWIDE;
  // The late shape's chain, then its subtrees: a root and its child each.
  const int depth = late ? count / 2 : count;
  std::string lateLinks;
  for (int k = 0; k < count; k++)
  {
    const long long id = TOP + 1 + k;
    text += Model(id, "N" + std::to_string(k), chain ? 0 : k % 100, chain ? 0.01 : k / 100, meshes ? "Mesh" : "Null");
    if (k < depth)
      links += Link(id, chain && k ? id - 1 : TOP);
    else if ((k - depth) % 2)
      links += Link(id, id - 1);
    else
      lateLinks += Link(id, TOP + depth);
    if (meshes)
      text += Triangle(GEOMETRY + k), links += Link(GEOMETRY + k, id);
  }
  links += lateLinks;
}

// The whole file: the header, the top model (its properties after its own
// two), the objects and links given, and the top's animation.
inline std::string Document(const std::string& objects, const std::string& links,
                            const std::string& topProperties = "")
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
  text += Model(TOP, "Top", 0, 0.0, "Null", topProperties) + objects + Animation() + "}\nConnections:  {\n" +
          Link(TOP, 0) + links +
          "\tC: \"OO\",400,300\n\tC: \"OO\",500,400\n\tC: \"OP\",500," + std::to_string(TOP) +
          ", \"Lcl Rotation\"\n\tC: \"OP\",501,500, \"d|Y\"\n}\n";
  const std::string stop = std::to_string(STOP);
  text += "Takes:  {\n\tCurrent: \"Take\"\n\tTake: \"Take\" {\n\t\tFileName: \"Take.tak\"\n\t\tLocalTime: 0," + stop +
          "\n\t\tReferenceTime: 0," + stop + "\n\t}\n}\n";
  return text;
}

inline std::string Generate(SHAPE shape, int count)
{
  std::string objects, links;
  if (shape == SKIN)
    Skin(count, objects, links);
  else
    Models(shape, count, objects, links);
  return Document(objects, links);
}

// The file's name in a folder: "chain1000.fbx", "wide100000.fbx",
// "meshchain1000.fbx", "meshwide1000.fbx", "latesub1000.fbx", "skin1000.fbx".
inline std::string Name(SHAPE shape, int count)
{
  const char* names[] = {"chain", "wide", "meshchain", "meshwide", "latesub", "skin"};
  return names[shape] + std::to_string(count) + ".fbx";
}

// The nodes a reader makes of the file: its models and the file's root.
inline int Nodes(SHAPE shape, int count)
{
  return count + (shape == SKIN ? 3 : 2);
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
