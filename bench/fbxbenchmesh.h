/*
 * Builds the text of an FBX file holding one bumpy triangle grid, entirely in memory. Generate
 * fills one comma-separated string per array in two passes, first over the control points and then
 * over the grid cells. Array then wraps each string with its element count, and the blocks are
 * joined into geometry, layers and connections. Each value is written with a trailing comma, which
 * Array relies on when it drops the last character.
 */
#ifndef MOPRA_BENCH_FBXBENCHMESH_H
#define MOPRA_BENCH_FBXBENCHMESH_H

#include <cstdio>
#include <string>

// The generated mesh file of the FBX benchmarks: a grid of about 50 MB of
// FBX 7 text (triangles, ByPolygonVertex normals, IndexToDirect UVs,
// ByPolygon materials), one model.
namespace FBXBENCHMESH
{
const int SIDE = 410; // control points per grid side

inline void Append(std::string& out, double value)
{
  char text[32];
  int n = snprintf(text, sizeof text, "%.6g,", value);
  out.append(text, (size_t)n);
}

// "name: *count {\n a: v,v,...\n}\n" from the values text (trailing comma
// dropped).
inline void Array(std::string& out, const char* name, size_t count, std::string& values)
{
  // Shortens the caller's string in place, so a values text can be passed only once; an empty one
  // gives a count of 0 with no values.
  if (!values.empty())
    values.pop_back();
  out += std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// side: control points per grid side (the tests use smaller grids).
inline std::string Generate(int side = SIDE)
{
  std::string vertices, indices, normals, uvs, uvIndex, materials;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++)
    {
      Append(vertices, x * 0.01), Append(vertices, y * 0.01), Append(vertices, 0.001 * ((x * y) % 97));
      Append(uvs, x / (double)side), Append(uvs, y / (double)side);
    }
  size_t triangles = 0;
  for (int y = 0; y + 1 < side; y++)
    for (int x = 0; x + 1 < side; x++)
    {
      // Corners of one cell, with c and d one row on: the first cell at side 410 has a 0, b 1, c
      // 410, d 411.
      int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      const int pair[2][3] = {{a, b, d}, {a, d, c}};
      for (const int* t : pair)
      {
        for (int k = 0; k < 3; k++)
        {
          // FBX marks a polygon's last corner by storing -index - 1, which keeps index 0
          // distinguishable: the first triangle 0, 1, 411 becomes 0,1,-412.
          indices += std::to_string(k == 2 ? -t[k] - 1 : t[k]) + ",";
          // UVs are stored one per control point, so the same index serves here, without the end
          // marker.
          uvIndex += std::to_string(t[k]) + ",";
          Append(normals, 0.267261), Append(normals, 0.534522), Append(normals, 0.801784);
        }
        // Triangles 0, 3, 6 and so on get material 1, the others 0.
        materials += triangles % 3 ? "0," : "1,";
        triangles++;
      }
    }
  // The cast comes first so that the product is computed in size_t, not int.
  size_t points = (size_t)side * side;
  std::string geometry;
  Array(geometry, "Vertices", points * 3, vertices);
  Array(geometry, "PolygonVertexIndex", triangles * 3, indices);
  std::string layers = "\t\tLayerElementNormal: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                       "\t\t\tReferenceInformationType: \"Direct\"\n";
  Array(layers, "Normals", triangles * 9, normals);
  layers += "\t\t}\n\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
            "\t\t\tReferenceInformationType: \"IndexToDirect\"\n";
  Array(layers, "UV", points * 2, uvs);
  Array(layers, "UVIndex", triangles * 3, uvIndex);
  layers += "\t\t}\n\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
            "\t\t\tReferenceInformationType: \"IndexToDirect\"\n";
  Array(layers, "Materials", triangles, materials);
  layers += "\t\t}\n";
  return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n"
         "\tGeometry: 2, \"Geometry::Ground\", \"Mesh\" {\n" +
         geometry + layers +
         "\t}\n"
         "\tModel: 1, \"Model::Ground\", \"Mesh\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n}\n";
}
} // namespace FBXBENCHMESH

#endif
