#ifndef MOPRA_TESTS_GRAPHICS_SCENETOOLS_H
#define MOPRA_TESTS_GRAPHICS_SCENETOOLS_H

#include <cmath>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"

// A square mesh from (-s, -s) to (s, s) at z = 0, facing +z.
inline GRPMESH* SquareMesh(float s = 1.0f)
{
  std::vector<float> v(4 * GRPMESH_VERTEX_FLOATS, 0.0f);
  const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
  for (int i = 0; i < 4; i++)
  {
    float* r = v.data() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    r[0] = corners[i][0];
    r[1] = corners[i][1];
    r[5] = 1.0f;
    r[12] = corners[i][0] > 0 ? 1.0f : 0.0f;
    r[13] = corners[i][1] > 0 ? 1.0f : 0.0f;
  }
  const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(4, v.data(), 6, indices);
  return mesh;
}

// A cube from (-h, -h, -h) to (h, h, h): four vertices a face, normals
// outwards, faces wound counter-clockwise seen from outside.
inline GRPMESH* CubeMesh(float h = 1.0f)
{
  // Per face: the normal axis and sign, and two axes whose cross product is
  // the normal.
  const struct
  {
    int axis;
    float sign;
    int u, v;
  } faces[6] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::vector<float> v(24 * GRPMESH_VERTEX_FLOATS, 0.0f);
  std::vector<int32_t> indices;
  for (int f = 0; f < 6; f++)
  {
    for (int c = 0; c < 4; c++)
    {
      float* r = v.data() + (size_t)(f * 4 + c) * GRPMESH_VERTEX_FLOATS;
      r[faces[f].axis] = faces[f].sign * h;
      r[faces[f].u] = corners[c][0] * h;
      r[faces[f].v] = corners[c][1] * h;
      r[3 + faces[f].axis] = faces[f].sign;
    }
    const int32_t base = f * 4;
    for (int32_t i : {0, 1, 2, 0, 2, 3})
      indices.push_back(base + i);
  }
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(24, v.data(), (int32_t)indices.size(), indices.data());
  return mesh;
}

// A sphere of the radius round the origin: rings of latitude from the
// south pole up, normals outwards, wound counter-clockwise from outside.
inline GRPMESH* SphereMesh(float radius = 1.0f, int rings = 48, int segments = 96)
{
  const float pi = 3.14159265358979f;
  std::vector<float> v((size_t)(rings + 1) * (segments + 1) * GRPMESH_VERTEX_FLOATS, 0.0f);
  for (int i = 0; i <= rings; i++)
    for (int j = 0; j <= segments; j++)
    {
      const float latitude = pi * ((float)i / rings - 0.5f), longitude = 2 * pi * (float)j / segments;
      const float n[3] = {std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                          -std::cos(latitude) * std::sin(longitude)};
      float* r = v.data() + ((size_t)i * (segments + 1) + j) * GRPMESH_VERTEX_FLOATS;
      for (int k = 0; k < 3; k++)
      {
        r[k] = radius * n[k];
        r[3 + k] = n[k];
      }
      r[12] = (float)j / segments;
      r[13] = (float)i / rings;
    }
  std::vector<int32_t> indices;
  for (int i = 0; i < rings; i++)
    for (int j = 0; j < segments; j++)
    {
      const int32_t a = i * (segments + 1) + j, b = a + 1, c = a + segments + 1, d = c + 1;
      for (int32_t k : {a, b, d, a, d, c})
        indices.push_back(k);
    }
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays((int32_t)(v.size() / GRPMESH_VERTEX_FLOATS), v.data(), (int32_t)indices.size(), indices.data());
  return mesh;
}

// An element with a square mesh on the node.
inline GRPELEMENT* SquareElement(GRPNODE* node, float s = 1.0f)
{
  GRPELEMENT* element = new GRPELEMENT();
  element->SetMesh(SquareMesh(s));
  element->SetNode(node);
  return element;
}

#endif
