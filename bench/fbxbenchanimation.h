/*
 * Builds an animated, skinned FBX scene as text in memory and can store it on disk. Generate
 * collects objects and their connections in two separate strings, using Line for formatted text
 * and Array for number lists, and joins them behind a header at the end. Objects refer to each
 * other only by numeric id, so an id must agree between the two strings. The frame count is the
 * only input, and it sets the length of the key lists.
 */
#ifndef MOPRA_BENCH_FBXBENCHANIMATION_H
#define MOPRA_BENCH_FBXBENCHANIMATION_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/fbxbenchheader.h"

// The generated animation file of the FBX benchmarks: FBX 7 text with a
// chain of ten bones over one small skinned mesh and one take in which
// every bone's translation, rotation and scaling is keyed on every frame
// (90 curves, cubic with automatic tangents, as exporters bake a take), and
// the header names the exporter. At 2,752 frames the file is about 5.9 MB.
namespace FBXBENCHANIMATION
{
const int FRAMES = 2752;
const int BONES = 10;
// Divides without a remainder, giving 1539538600 ticks a frame at 30 frames a second, so key times
// carry no rounding.
const long long TICKS_PER_FRAME = 46186158000LL / 30;

// Formats may use only %lld, and the result must stay under 160 characters, because snprintf
// returns the untruncated length and append copies that many. Numbers the format does not use are
// ignored.
inline void Line(std::string& out, const char* format, long long a = 0, long long b = 0)
{
  char text[160];
  int n = snprintf(text, sizeof text, format, a, b);
  out.append(text, (size_t)n);
}

// "name: *count {\n a: v,v,...\n}\n" from the values text (trailing comma
// dropped).
inline void Array(std::string& out, const char* name, size_t count, std::string values)
{
  // Drops the last character whatever it is, so values that are not empty must end in a comma.
  if (!values.empty())
    values.pop_back();
  out += std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

inline std::string Generate(int frames = FRAMES)
{
  const long long stackId = 9000, layerId = 9001;
  std::string objects, links;
  for (int b = 0; b < BONES; b++)
  {
    Line(objects, "\tModel: %lld, \"Model::Bone%lld\", \"LimbNode\" {\n", 1000 + b, b);
    objects += "\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,1,0\n\t\t}\n\t}\n";
    // Bone 0 hangs from id 0, the scene root; bone 3 links 1003 to 1002.
    Line(links, "\tC: \"OO\",%lld,%lld\n", 1000 + b, b ? 1000 + b - 1 : 0);
  }
  objects += "\tGeometry: 2000, \"Geometry::Body\", \"Mesh\" {\n";
  Array(objects, "Vertices", 9, "0,0,0,1,0,0,0,1,0,");
  // A negative index closes the polygon and stands for -i - 1, so -3 is point 2.
  Array(objects, "PolygonVertexIndex", 3, "0,1,-3,");
  objects += "\t}\n\tModel: 2001, \"Model::Body\", \"Mesh\" {\n\t}\n";
  links += "\tC: \"OO\",2001,0\n\tC: \"OO\",2000,2001\n";
  objects += "\tDeformer: 2002, \"Deformer::Body\", \"Skin\" {\n\t}\n";
  links += "\tC: \"OO\",2002,2000\n";
  for (int b = 0; b < BONES; b++)
  {
    Line(objects, "\tDeformer: %lld, \"SubDeformer::Bone%lld\", \"Cluster\" {\n", 2100 + b, b);
    // Bones 0, 3, 6 and 9 share point 0, whose weights add up to 0.4; points 1 and 2 get three
    // bones each, or 0.3.
    Array(objects, "Indexes", 1, std::to_string(b % 3) + ",");
    Array(objects, "Weights", 1, "0.1,");
    Array(objects, "Transform", 16, "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,");
    Array(objects, "TransformLink", 16, "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,");
    objects += "\t}\n";
    Line(links, "\tC: \"OO\",%lld,2002\n\tC: \"OO\",%lld,", 2100 + b, 1000 + b);
    Line(links, "%lld\n", 2100 + b);
  }
  Line(objects, "\tAnimationStack: %lld, \"AnimStack::Take\", \"\" {\n\t\tProperties70:  {\n", stackId);
  Line(objects, "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",%lld\n\t\t}\n\t}\n", (frames - 1) * TICKS_PER_FRAME);
  Line(objects, "\tAnimationLayer: %lld, \"AnimLayer::BaseLayer\", \"\" {\n\t}\n", layerId);
  Line(links, "\tC: \"OO\",%lld,%lld\n", layerId, stackId);
  // Built once, since every curve has the same key times.
  std::string times;
  for (int f = 0; f < frames; f++)
    times += std::to_string(f * TICKS_PER_FRAME) + ",";
  const char* properties[3][2] = {{"T", "Lcl Translation"}, {"R", "Lcl Rotation"}, {"S", "Lcl Scaling"}};
  long long id = 10000;
  for (int b = 0; b < BONES; b++)
    for (int p = 0; p < 3; p++)
    {
      // Each property takes four ids in a row, the node and then its X, Y and Z curves: 10000 with
      // 10001 to 10003, then 10004.
      const long long node = id++;
      Line(objects, "\tAnimationCurveNode: %lld, \"AnimCurveNode::", node);
      objects += std::string(properties[p][0]) + "\", \"\" {\n\t}\n";
      Line(links, "\tC: \"OO\",%lld,%lld\n", node, layerId);
      Line(links, "\tC: \"OP\",%lld,%lld, \"", node, 1000 + b);
      links += std::string(properties[p][1]) + "\"\n";
      for (int axis = 0; axis < 3; axis++)
      {
        const long long curve = id++;
        std::string values;
        for (int f = 0; f < frames; f++)
        {
          const double wave = std::sin(0.01 * f * (1 + axis) + b);
          // Translation swings by 0.1 around 0, or around 1 on Y; rotation swings by 45 degrees;
          // scaling stays between 0.95 and 1.05, so it never reaches zero.
          const double value = p == 0 ? (axis == 1) + 0.1 * wave : (p == 1 ? 45.0 * wave : 1.0 + 0.05 * wave);
          char text[32];
          int n = snprintf(text, sizeof text, "%.6g,", value);
          values.append(text, (size_t)n);
        }
        Line(objects, "\tAnimationCurve: %lld, \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4009\n", curve);
        Array(objects, "KeyTime", (size_t)frames, times);
        Array(objects, "KeyValueFloat", (size_t)frames, values);
        Array(objects, "KeyAttrFlags", 1, "24840,");
        Array(objects, "KeyAttrDataFloat", 4, "0,0,255790911,0,");
        // The single attribute entry above is shared by this many keys, so the count must equal
        // the number of keys.
        Array(objects, "KeyAttrRefCount", 1, std::to_string(frames) + ",");
        objects += "\t}\n";
        Line(links, "\tC: \"OP\",%lld,%lld, \"d|", curve, node);
        links += std::string(1, (char)('X' + axis)) + "\"\n";
      }
    }
  return std::string("; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n") +
         FBXBENCHHEADER::SCENEINFO + "}\nObjects:  {\n" + objects + "}\nConnections:  {\n" + links + "}\n";
}

// The file with the given number of frames under the temporary folder (in
// its "graphics" folder), written when missing or of another size; its path.
inline std::string Write(const std::filesystem::path& folder, int frames)
{
  std::filesystem::create_directories(folder / "graphics");
  const std::string path = (folder / "graphics" / ("anim" + std::to_string(frames) + ".fbx")).string();
  const std::string text = Generate(frames);
  std::error_code missing;
  // On failure file_size returns the largest uintmax_t, which no text size equals, so a missing
  // file is written.
  if (std::filesystem::file_size(path, missing) != text.size())
    std::ofstream(path, std::ios::binary) << text;
  return path;
}
} // namespace FBXBENCHANIMATION

#endif
