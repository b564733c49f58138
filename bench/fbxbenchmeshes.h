#ifndef MOPRA_BENCH_FBXBENCHMESHES_H
#define MOPRA_BENCH_FBXBENCHMESHES_H

#include <filesystem>
#include <string>

#include "bench/fbxbenchhierarchy.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpelement.h"
#include "graphics/grpobject.h"

// Generated FBX files of many meshes or of one deformed mesh, on the frame
// of the hierarchy files (bench/fbxbenchhierarchy.h: the keyed top model):
// - MESHWIDE, MESHCHAIN: the hierarchy files' N Mesh models, each with a
//   triangle of its own, under the top or in a chain;
// - SKINFEW: one mesh of N control points (N/3 triangles) skinned by 64
//   clusters, each point weighted 0.5 to two bones (point k to bones k % 64
//   and (k + 63) % 64);
// - BLEND: one mesh of N control points with a blend shape of N channels,
//   channel k moving point k alone;
// - BLENDPER: one mesh of N control points with a blend shape of one
//   channel of N in-between shapes, shape k moving point k alone, whole at
//   the weight 100 (k + 1) / N.
namespace FBXBENCHMESHES
{
enum SHAPE
{
  MESHWIDE,
  MESHCHAIN,
  SKINFEW,
  BLEND,
  BLENDPER
};

const int BONES = 64;
const long long MESH = FBXBENCHHIERARCHY::TOP + 1; // the one mesh's model
const long long DEFORMER = 4000000;                // the skin or the blend shape
const long long PARTS = 5000000;                   // the first cluster or channel
const long long SHAPES = 7000000;                  // the first blend shape's geometry

inline std::string Numbers(const std::string& key, const std::string& values, size_t count)
{
  return "\t\t" + key + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// One mesh of count points on a strip, a triangle for each three.
inline std::string Strip(long long id, int count)
{
  std::string points, corners;
  for (int p = 0; p < count; p++)
    points += (p ? "," : "") + std::to_string(p % 100 * 0.01) + "," + std::to_string(p / 100 * 0.01) + "," +
              std::to_string(p % 3 * 0.01);
  for (int t = 0; t < count / 3; t++)
    corners += (t ? "," : "") + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
               std::to_string(-(3 * t + 2) - 1);
  return "\tGeometry: " + std::to_string(id) + ", \"Geometry::Body\", \"Mesh\" {\n" +
         Numbers("Vertices", points, 3 * (size_t)count) + Numbers("PolygonVertexIndex", corners, 3 * (size_t)(count / 3)) +
         "\t}\n";
}

inline std::string Deformer(long long id, const char* name, const char* kind, const std::string& body)
{
  return "\tDeformer: " + std::to_string(id) + ", \"" + name + "\", \"" + kind + "\" {\n\t\tVersion: 100\n" + body +
         "\t}\n";
}

// The skin's objects and links.
inline void Skin(int count, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  const std::string identity = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1";
  objects += Deformer(DEFORMER, "Deformer::Skin", "Skin", "");
  links += Link(DEFORMER, GEOMETRY);
  for (int b = 0; b < BONES; b++)
  {
    const long long bone = MESH + 1 + b, cluster = PARTS + b;
    std::string indexes, weights;
    size_t points = 0;
    for (int k = 0; k < count; k++)
      if (k % BONES == b || (k + 1) % BONES == b)
      {
        indexes += (points ? "," : "") + std::to_string(k);
        weights += points++ ? ",0.5" : "0.5";
      }
    objects += Model(bone, "B" + std::to_string(b), b, 0.0, "LimbNode");
    objects += Deformer(cluster, ("SubDeformer::C" + std::to_string(b)).c_str(), "Cluster",
                        Numbers("Indexes", indexes, points) + Numbers("Weights", weights, points) +
                            Numbers("Transform", identity, 16) + Numbers("TransformLink", identity, 16));
    links += Link(bone, TOP) + Link(cluster, DEFORMER) + Link(bone, cluster);
  }
}

// The blend shape's objects and links.
inline void Blend(int count, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  objects += Deformer(DEFORMER, "Deformer::Blend", "BlendShape", "");
  links += Link(DEFORMER, GEOMETRY);
  for (int k = 0; k < count; k++)
  {
    const long long channel = PARTS + k, shape = SHAPES + k;
    objects += Deformer(channel, ("SubDeformer::S" + std::to_string(k)).c_str(), "BlendShapeChannel",
                        "\t\tDeformPercent: 0\n" + Numbers("FullWeights", "100", 1));
    objects += "\tGeometry: " + std::to_string(shape) + ", \"Geometry::S" + std::to_string(k) +
               "\", \"Shape\" {\n\t\tVersion: 100\n" + Numbers("Indexes", std::to_string(k), 1) +
               Numbers("Vertices", "0,0,0.1", 3) + Numbers("Normals", "0,0,0", 3) + "\t}\n";
    links += Link(channel, DEFORMER) + Link(shape, channel);
  }
}

// The one channel of in-between shapes, its objects and links.
inline void BlendPer(int count, std::string& objects, std::string& links)
{
  using namespace FBXBENCHHIERARCHY;
  objects += Deformer(DEFORMER, "Deformer::Blend", "BlendShape", "");
  links += Link(DEFORMER, GEOMETRY) + Link(PARTS, DEFORMER);
  std::string weights;
  for (int k = 0; k < count; k++)
    weights += (k ? "," : "") + std::to_string(100.0 * (k + 1) / count);
  objects += Deformer(PARTS, "SubDeformer::S", "BlendShapeChannel",
                      "\t\tDeformPercent: 0\n" + Numbers("FullWeights", weights, (size_t)count));
  for (int k = 0; k < count; k++)
  {
    const long long shape = SHAPES + k;
    objects += "\tGeometry: " + std::to_string(shape) + ", \"Geometry::S" + std::to_string(k) +
               "\", \"Shape\" {\n\t\tVersion: 100\n" + Numbers("Indexes", std::to_string(k), 1) +
               Numbers("Vertices", "0,0,0.1", 3) + Numbers("Normals", "0,0,0", 3) + "\t}\n";
    links += Link(shape, PARTS);
  }
}

inline std::string Generate(SHAPE shape, int count)
{
  using namespace FBXBENCHHIERARCHY;
  if (shape == MESHCHAIN || shape == MESHWIDE)
    return FBXBENCHHIERARCHY::Generate(shape == MESHCHAIN ? FBXBENCHHIERARCHY::MESHCHAIN : FBXBENCHHIERARCHY::MESHWIDE,
                                       count);
  // The frame: the top model and its animation.
  std::string text = FBXBENCHHIERARCHY::Generate(WIDE, 0), objects, links;
  objects += Model(MESH, "Body", 0, 0.0, "Mesh") + Strip(GEOMETRY, count);
  links += Link(MESH, TOP) + Link(GEOMETRY, MESH);
  if (shape == SKINFEW)
    Skin(count, objects, links);
  else if (shape == BLEND)
    Blend(count, objects, links);
  else
    BlendPer(count, objects, links);
  const std::string objectsKey = "Objects:  {\n", linksKey = "Connections:  {\n";
  text.insert(text.find(linksKey) + linksKey.size(), links);
  text.insert(text.find(objectsKey) + objectsKey.size(), objects);
  return text;
}

// The file's name in a folder: "meshwide1000.fbx", "skinfew10000.fbx",
// "blend1000.fbx", "blendper1000.fbx" (and the hierarchy files' "meshchain1000.fbx").
inline std::string Name(SHAPE shape, int count)
{
  const char* names[] = {"meshwide", "meshchain", "skinfew", "blend", "blendper"};
  return names[shape] + std::to_string(count) + ".fbx";
}

// Writes the file into the folder unless one of the same size is there;
// its path.
inline std::string Write(const std::filesystem::path& folder, SHAPE shape, int count)
{
  return FBXBENCHHIERARCHY::WriteText(folder, Name(shape, count), Generate(shape, count));
}

// The MESHWIDE file with other names for its models ("Model::Q1" for
// "Model::N1"; the top keeps its name), "otherwide1000.fbx": what a target
// holds before the MESHWIDE file of as many models loads into it. Its path.
inline std::string WriteOthers(const std::filesystem::path& folder, int count)
{
  std::string text = Generate(MESHWIDE, count);
  for (size_t at = text.find("Model::N"); at != std::string::npos; at = text.find("Model::N", at))
    text[at + 7] = 'Q';
  return FBXBENCHHIERARCHY::WriteText(folder, "otherwide" + std::to_string(count) + ".fbx", text);
}

// True when the object holds what the file was made with: the N elements,
// or the one element with its 64 clusters, N channels or one channel of N
// shapes.
inline bool Loaded(GRPOBJECT* object, SHAPE shape, int count)
{
  KVECTOR<GRPELEMENT*>* elements = object ? object->GetElements() : nullptr;
  if (!elements || shape == MESHWIDE || shape == MESHCHAIN)
    return elements && elements->size == (uint32_t)count;
  GRPELEMENT* element = elements->size == 1 ? elements->data[0] : nullptr;
  if (!element)
    return false;
  if (shape == SKINFEW)
  {
    auto* skin = dynamic_cast<GRPSKIN*>(element->GetSkin());
    return skin && skin->GetClusters()->size == (uint32_t)BONES;
  }
  auto* morph = dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer());
  if (shape == BLEND)
    return morph && morph->GetSubDeformers()->values.size == (uint32_t)count;
  return morph && morph->GetSubDeformers()->values.size == 1 &&
         morph->GetSubDeformers()->values.data[0]->GetShapeCount() == (uint32_t)count;
}
} // namespace FBXBENCHMESHES

#endif
