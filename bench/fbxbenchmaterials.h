#ifndef MOPRA_BENCH_FBXBENCHMATERIALS_H
#define MOPRA_BENCH_FBXBENCHMATERIALS_H

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/fbxbenchhierarchy.h"

// The generated materials files of the FBX benchmarks: FBX 7 text with one
// Mesh model of N triangles, each triangle its own material (by polygon),
// and N materials "m0".. each with one texture "t0.png".. as its diffuse
// colour. The pictures (one red pixel each) are written beside the file.
namespace FBXBENCHMATERIALS
{
const long long MESH = 2000000;     // the model; its geometry is MESH + 1
const long long MATERIAL = 3000000; // the first material's id
const long long TEXTURE = 4000000;  // the first texture's id

// A PNG of one red pixel.
const unsigned char PICTURE[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
    0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// "a: v0,v1,.." of count values value(i).
template <class VALUE>
std::string Values(int count, VALUE value)
{
  std::string text = "\t\t\ta: ";
  for (int i = 0; i < count; i++)
    text += (i ? "," : "") + value(i);
  return text + "\n";
}

inline std::string Mesh(int count)
{
  const std::string points = std::to_string(9 * count), corners = std::to_string(3 * count);
  return "\tGeometry: " + std::to_string(MESH + 1) + ", \"Geometry::Body\", \"Mesh\" {\n\t\tVertices: *" + points +
         " {\n" + Values(3 * count, [](int p) { return std::to_string(p % 100) + "," + std::to_string(p / 100) + ",0"; }) +
         "\t\t}\n\t\tPolygonVertexIndex: *" + corners + " {\n" +
         Values(count, [](int t) { return std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
                                          std::to_string(-(3 * t + 2) - 1); }) +
         "\t\t}\n\t\tGeometryVersion: 124\n\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n"
         "\t\t\tMappingInformationType: \"ByPolygon\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
         "\t\tMaterials: *" +
         std::to_string(count) + " {\n" + Values(count, [](int m) { return std::to_string(m); }) +
         "\t\t}\n\t\t}\n\t\tLayer: 0 {\n\t\t\tVersion: 100\n\t\t\tLayerElement:  {\n"
         "\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n\t}\n";
}

inline std::string Material(int m)
{
  const std::string name = std::to_string(m);
  return "\tMaterial: " + std::to_string(MATERIAL + m) + ", \"Material::m" + name +
         "\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"phong\"\n\t\tProperties70:  {\n"
         "\t\t\tP: \"DiffuseColor\", \"Color\", \"\", \"A\",0.5,0.5,0.5\n\t\t}\n\t}\n"
         "\tTexture: " +
         std::to_string(TEXTURE + m) + ", \"Texture::t" + name +
         "\", \"\" {\n\t\tType: \"TextureVideoClip\"\n\t\tVersion: 202\n\t\tTextureName: \"Texture::t" + name +
         "\"\n\t\tFileName: \"t" + name + ".png\"\n\t\tRelativeFilename: \"t" + name + ".png\"\n\t}\n";
}

inline std::string Generate(int count)
{
  const std::string full = FBXBENCHHIERARCHY::Generate(FBXBENCHHIERARCHY::WIDE, 0);
  // The hierarchy file's header and top model, without its animation.
  std::string text = full.substr(0, full.find("\tAnimationStack:"));
  text += FBXBENCHHIERARCHY::Model(MESH, "Body", 0, 0.0, "Mesh") + Mesh(count);
  std::string links = FBXBENCHHIERARCHY::Link(FBXBENCHHIERARCHY::TOP, 0) +
                      FBXBENCHHIERARCHY::Link(MESH, FBXBENCHHIERARCHY::TOP) + FBXBENCHHIERARCHY::Link(MESH + 1, MESH);
  for (int m = 0; m < count; m++)
  {
    text += Material(m);
    links += FBXBENCHHIERARCHY::Link(MATERIAL + m, MESH) + "\tC: \"OP\"," + std::to_string(TEXTURE + m) + "," +
             std::to_string(MATERIAL + m) + ", \"DiffuseColor\"\n";
  }
  return text + "}\nConnections:  {\n" + links + "}\n";
}

inline std::string Name(int count)
{
  return "mats" + std::to_string(count) + ".fbx";
}

// Writes the file and its pictures into the folder unless a file of the
// same size is there; its path.
inline std::string Write(const std::filesystem::path& folder, int count)
{
  std::filesystem::create_directories(folder);
  const std::string path = (folder / Name(count)).string();
  const std::string text = Generate(count);
  std::error_code missing;
  if (std::filesystem::file_size(path, missing) == text.size())
    return path;
  for (int m = 0; m < count; m++)
    std::ofstream(folder / ("t" + std::to_string(m) + ".png"), std::ios::binary)
        .write((const char*)PICTURE, sizeof PICTURE);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
} // namespace FBXBENCHMATERIALS

#endif
