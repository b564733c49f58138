/*
 * Checks the vertex and index data that meshes hold in memory, without a GL context. Shapes come
 * either from generators, many of which keep their result in a cache under a text key, or from
 * SetData, which takes raw arrays and works out bounding box and tangents. Tests of cached shapes
 * run in a fixture that empties the cache afterwards, while the others mostly own their meshes.
 * Many checks read single floats by their offset in a vertex record, so they depend on the record
 * layout staying as it is.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "entity/mopramesh.h"
#include "tests/support/logcapture.h"

// The cache and the data side of meshes; drawing is in mesh_gltest.

namespace
{
// Floats from one record to the next. A record starts with position at 0, normal at 3, binormal at
// 6, tangent at 9 and texture coordinates at 12. The byte sizes below count 124 per record, which
// is 31 floats of four bytes.
const int F = MOPRA::MESH::VERTEX_FLOATS;

// Builds full records from short entries. Each entry must hold five values: x, y, z, u, v.
std::vector<float> Records(const std::vector<std::vector<float>>& positionsAndUV)
{
  std::vector<float> v;
  for (const std::vector<float>& p : positionsAndUV)
  {
    // Normal, binormal and tangent start as zero, so any frame found in a mesh later was computed
    // by SetData.
    std::vector<float> record(F, 0.0f);
    for (int k = 0; k < 3; k++)
      record[k] = p[k];
    record[12] = p[3];
    record[13] = p[4];
    v.insert(v.end(), record.begin(), record.end());
  }
  return v;
}

class MeshCache : public ::testing::Test
{
protected:
  // Frees the cached meshes, so a test must not delete a mesh it got from the cache, and the next
  // test builds its shapes anew.
  void TearDown() override { MOPRA::MESH::DeleteAll(); }
};
} // namespace

TEST_F(MeshCache, GeneratorCounts)
{
  // Grids repeat their seam: a sphere of 3 by 2 has 4 * 3 = 12 vertices, and 3 * 2 cells of two
  // triangles give 36 indices. The cylinder of 8 by 3 has (3 + 5) * 9 = 72 vertices and (3 + 2) *
  // 8 * 6 = 240 indices. Mode is 4 for shapes of triangles, 1 for those of lines and 0 for points.
  struct CASE
  {
    const char* name;
    MOPRA::MESH* mesh;
    int32_t vertices;
    uint32_t indices;
    uint32_t mode;
  };
  const float box[6] = {-1, 2, -3, 4, -5, 6};
  // These three belong to the caller and are not in the cache, so the test keeps them apart to
  // delete them itself.
  std::vector<MOPRA::MESH*> loose = {MOPRA::MESH::CreateBoundingBox(box), MOPRA::MESH::CreateLine(1, 2, 3),
                                     MOPRA::MESH::CreateAxes(1, 2, 3)};
  const float points[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  CASE cases[] = {
    {"box", MOPRA::MESH::CreateBox(false), 24, 36, 4},
    {"sphere", MOPRA::MESH::GetSphere(64, 64, 1.0f), 65 * 65, 64 * 64 * 6, 4},
    {"sphere 3x2", MOPRA::MESH::GetSphere(3, 2, 2.0f), 4 * 3, 3 * 2 * 6, 4},
    {"cylinder", MOPRA::MESH::CreateCylinder(8, 3, 0.5f), (3 + 5) * 9, (3 + 2) * 8 * 6, 4},
    {"plane", MOPRA::MESH::GetPlane(2, 3), 4, 6, 4},
    {"screen plane", MOPRA::MESH::GetScreenPlane(), 6, 6, 4},
    {"bounding box", loose[0], 8, 24, 1},
    {"line", loose[1], 2, 2, 1},
    {"axes", loose[2], 6, 6, 1},
    {"point cloud", MOPRA::MESH::CreatePointCloud(3, points), 3, 3, 0},
  };
  for (const CASE& c : cases)
  {
    EXPECT_EQ(c.mesh->GetVertexCount(), c.vertices) << c.name;
    EXPECT_EQ(c.mesh->GetIndexCount(), c.indices) << c.name;
    EXPECT_EQ(c.mesh->GetDrawMode(), c.mode) << c.name;
  }
  // Every index names a vertex.
  for (const CASE& c : cases)
    for (uint32_t i = 0; i < c.mesh->GetIndexCount(); i++)
      ASSERT_LT((int32_t)c.mesh->GetIndices()[i], c.vertices) << c.name;
  // Only after the loops above, since the cases point to the same meshes.
  for (MOPRA::MESH* mesh : loose)
    delete mesh;
}

TEST_F(MeshCache, ShapesAreBuiltOnce)
{
  MOPRA::MESH* sphere = MOPRA::MESH::GetSphere(64, 64, 1.0f);
  EXPECT_EQ(MOPRA::MESH::GetSphere(64, 64, 1.0f), sphere);
  MOPRA::MESH* box = MOPRA::MESH::CreateBox(false);
  // Once a box is cached the argument no longer matters: asking for an inverted one gives the box
  // that exists.
  EXPECT_EQ(MOPRA::MESH::CreateBox(true), box); // the first, not inverted
  EXPECT_FLOAT_EQ(box->GetVertices()[0], -1.0f);
  EXPECT_EQ(MOPRA::MESH::GetScreenPlane(), MOPRA::MESH::GetScreenPlane());
  // The unit plane is the cached plane of 1 by 1, so both calls share one mesh.
  EXPECT_EQ(MOPRA::MESH::GetPlane(1, 1), MOPRA::MESH::GetUnitPlane());
}

TEST_F(MeshCache, KeysUseTheCLocale)
{
  // Shapes made under a locale with the decimal comma (scripts/deps makes it).
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string the pointer leads to.
  std::string saved = previous ? previous : "C";
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "the system has no locale de_DE.UTF-8";
  // Also copied while the locale is active; the structure changes when the locale is set back.
  std::string comma = localeconv()->decimal_point;
  MOPRA::MESH::GetSphere(64, 64, 1.0f);
  MOPRA::MESH::GetPlane(2.5f, 1);
  // Set back before the first assertion, which would otherwise leave the test with the comma still
  // in force for later tests.
  setlocale(LC_NUMERIC, saved.c_str());
  // Without a real decimal comma the lookups below would pass whatever the key code does.
  ASSERT_EQ(comma, ",");
  // The key must carry "1.000000" with a point, although the sphere was made while numbers print
  // with a comma.
  EXPECT_NE(MOPRA::MESH::FindMesh("mopra::mesh::sphere::64-64-1.000000"), nullptr);
  EXPECT_NE(MOPRA::MESH::FindMesh("plane 2.500000x1.000000"), nullptr);
  MOPRA::MESH::CreateBox(false);
  EXPECT_NE(MOPRA::MESH::FindMesh("mopra::mesh::box"), nullptr);
}

// A cylinder's sides face straight out, its caps straight down and up, and
// each triangle turns its front (counter-clockwise) the way its corners face.
TEST_F(MeshCache, CylinderSidesFaceOutAndCapsFaceAlongTheAxis)
{
  MOPRA::MESH* cylinder = MOPRA::MESH::CreateCylinder(12, 3, 0.0f);
  const float* v = cylinder->GetVertices();
  auto at = [&](uint32_t index, int field) { return v[(size_t)index * F + field]; };
  int sides = 0, caps = 0;
  const uint32_t* indices = cylinder->GetIndices();
  for (uint32_t t = 0; t + 2 < cylinder->GetIndexCount(); t += 3)
  {
    float p[3][3], n[3][3];
    for (int c = 0; c < 3; c++)
      for (int k = 0; k < 3; k++)
      {
        p[c][k] = at(indices[t + c], k);
        n[c][k] = at(indices[t + c], 3 + k);
      }
    float e1[3], e2[3];
    for (int k = 0; k < 3; k++)
    {
      e1[k] = p[1][k] - p[0][k];
      e2[k] = p[2][k] - p[0][k];
    }
    // Cross product of two edges: it points to the side from which the corners run
    // counter-clockwise, and its length is zero for a triangle without area.
    float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // Half of a cap's triangles have two corners at its centre.
    if (face[0] * face[0] + face[1] * face[1] + face[2] * face[2] < 1e-12f)
      continue;
    // A cap triangle has its three corners at one height, while a side triangle spans two.
    bool cap = std::fabs(p[0][1] - p[1][1]) < 1e-6f && std::fabs(p[1][1] - p[2][1]) < 1e-6f;
    (cap ? caps : sides)++;
    for (int c = 0; c < 3; c++)
    {
      if (cap)
      {
        EXPECT_NEAR(n[c][0], 0.0f, 1e-6) << t;
        // Relies on the caps lying on either side of y = 0: the upper one faces up, the lower one
        // down.
        EXPECT_NEAR(n[c][1], p[c][1] > 0 ? 1.0f : -1.0f, 1e-6) << t;
        EXPECT_NEAR(n[c][2], 0.0f, 1e-6) << t;
      }
      else
      {
        // With radius 1 and the axis at the origin, the outward normal of a side has the same x
        // and z as the position.
        EXPECT_NEAR(n[c][0], p[c][0], 1e-5) << t;
        EXPECT_NEAR(n[c][1], 0.0f, 1e-6) << t;
        EXPECT_NEAR(n[c][2], p[c][2], 1e-5) << t;
      }
      // Positive when the winding and the stored normal agree on the front. A flipped index order
      // fails here even if the normals are right.
      float dot = face[0] * n[c][0] + face[1] * n[c][1] + face[2] * n[c][2];
      EXPECT_GT(dot, 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
  }
  EXPECT_EQ(sides, 3 * 12 * 2);
  // The indices make (3 + 2) * 12 * 2 = 120 triangles. 72 are sides and 48 belong to the caps, of
  // which 24 have no area and were skipped, leaving 24.
  EXPECT_EQ(caps, 2 * 12);
}

// With 4 by 2 parts there are 3 rows of 5 records, so the last is number 14. Number 7 is the third
// of the middle row, half way round, where x is 2 * cos(pi) = -2.
TEST_F(MeshCache, SphereRunsFromTheTopPole)
{
  MOPRA::MESH* sphere = MOPRA::MESH::GetSphere(4, 2, 2.0f);
  const float* v = sphere->GetVertices();
  EXPECT_NEAR(v[1], 2.0f, 1e-6);                      // first record at y = r
  EXPECT_NEAR(v[(size_t)14 * F + 1], -2.0f, 1e-6);    // last at y = -r
  EXPECT_NEAR(v[(size_t)7 * F + 0], 2.0f * std::cos(2 * 3.14159265f * 0.5f), 1e-5);
  const float* box = sphere->GetBoundingBox();
  EXPECT_NEAR(box[3], 2.0f, 1e-6);
  EXPECT_NEAR(box[7], 4.0f, 1e-6); // size y
}

TEST(Mesh, SetDataCopiesAndBoxes)
{
  std::vector<float> v = Records({{1, 2, 3, 0, 0}, {-1, 5, 0, 1, 0}, {0, 0, -2, 0, 1}});
  const uint32_t indices[3] = {0, 1, 2};
  MOPRA::MESH mesh;
  ASSERT_TRUE(mesh.SetData(v.data(), 124 * 3, indices, 12));
  EXPECT_EQ(mesh.GetVertexCount(), 3);
  EXPECT_EQ(mesh.GetIndexCount(), 3u);
  EXPECT_NE(mesh.GetVertices(), v.data());
  const float* box = mesh.GetBoundingBox();
  // Lowest and highest x, then y, then z, followed by the three sizes: x runs from -1 to 1, so its
  // size is 2.
  const float expected[9] = {-1, 1, 0, 5, -2, 3, 2, 5, 5};
  for (int i = 0; i < 9; i++)
    EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
  // Extra bytes short of a record or an index are left out.
  ASSERT_TRUE(mesh.SetData(v.data(), 124 * 3 - 1, indices, 11));
  // 371 bytes hold two whole records and 11 bytes two whole indices. The index dropped is 2, which
  // would name no vertex now.
  EXPECT_EQ(mesh.GetVertexCount(), 2);
  EXPECT_EQ(mesh.GetIndexCount(), 2u);
}

TEST(Mesh, TangentsOfAKnownTriangle)
{
  // u runs along x, v along y: tangent (1, 0, 0), binormal (0, 1, 0).
  std::vector<float> v = Records({{0, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {0, 3, 0, 0, 1}});
  const uint32_t indices[3] = {0, 1, 2};
  MOPRA::MESH mesh;
  ASSERT_TRUE(mesh.SetData(v.data(), (int64_t)v.size() * 4, indices, 12));
  for (int i = 0; i < 3; i++)
  {
    // Read from the mesh, since SetData writes the frame into its own copy and not into v.
    const float* r = mesh.GetVertices() + (size_t)i * F;
    EXPECT_NEAR(r[9], 1, 1e-6);
    EXPECT_NEAR(r[10], 0, 1e-6);
    EXPECT_NEAR(r[6], 0, 1e-6);
    EXPECT_NEAR(r[7], 1, 1e-6);
  }
  // Equal texture coordinates give no frame.
  std::vector<float> flat = Records({{0, 0, 0, 0.5f, 0.5f}, {2, 0, 0, 0.5f, 0.5f}, {0, 3, 0, 0.5f, 0.5f}});
  // The steps in u and v are all 0, so there is no direction to solve for. The sums below would
  // also fail on NaN, which a division by zero could leave.
  GRPVECTOR t = MOPRA::MESH::ComputeTriangleTangent(&flat[0], &flat[F], &flat[2 * F]);
  GRPVECTOR b = MOPRA::MESH::ComputeTriangleBinormal(&flat[0], &flat[F], &flat[2 * F]);
  EXPECT_EQ(t.x + t.y + t.z, 0.0f);
  EXPECT_EQ(b.x + b.y + b.z, 0.0f);
}

TEST(Mesh, IndicesNamingNoVertexAreRefused)
{
  std::vector<float> v = Records({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}});
  const uint32_t good[3] = {0, 1, 2};
  const uint32_t bad[3] = {0, 1, 3};
  MOPRA::MESH mesh;
  mesh.SetName("fixture");
  ASSERT_TRUE(mesh.SetData(v.data(), (int64_t)v.size() * 4, good, 12));
  // Started after the good call, so the four lines counted below are one for each refusal.
  LOGCAPTURE log;
  EXPECT_FALSE(mesh.SetData(v.data(), (int64_t)v.size() * 4, bad, 12));
  EXPECT_FALSE(mesh.SetData(v.data(), -124, good, 12));
  EXPECT_FALSE(mesh.SetData(nullptr, 124, good, 0));
  EXPECT_FALSE(mesh.SetData(v.data(), 124, good, 12)); // one vertex, indices up to 2
  ASSERT_EQ(log.GetLines().size(), 4u);
  EXPECT_EQ(log.GetLines()[0].source, "MOPRA::MESH::SetData");
  // The mesh keeps what it had.
  EXPECT_EQ(mesh.GetVertexCount(), 3);
  EXPECT_EQ(mesh.GetIndexCount(), 3u);
}

TEST(Mesh, TakenOverArraysActLikeCopies)
{
  std::vector<float> v = Records({{1, 2, 3, 0, 0}, {-1, 5, 0, 1, 0}, {0, 0, -2, 0, 1}});
  MOPRA::MESH copied, taken;
  const uint32_t indices[3] = {0, 1, 2};
  ASSERT_TRUE(copied.SetData(v.data(), (int64_t)v.size() * 4, indices, 12));
  // A second copy, because the call below takes the vector over and v is still needed for
  // comparing.
  std::vector<float> records = v;
  records.push_back(7); // part of a record: dropped
  ASSERT_TRUE(taken.SetData(std::move(records), std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(taken.GetVertexCount(), 3);
  EXPECT_EQ(taken.GetIndexCount(), 3u);
  // Covers whole records, so the tangents computed on both ways in must match too, not just the
  // input.
  for (size_t i = 0; i < v.size(); i++)
    EXPECT_EQ(taken.GetVertices()[i], copied.GetVertices()[i]) << i;
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(taken.GetBoundingBox()[i], copied.GetBoundingBox()[i]) << i;
  // An index naming no vertex: refused, the mesh keeps what it had.
  LOGCAPTURE log;
  EXPECT_FALSE(taken.SetData(std::vector<float>(v), std::vector<uint32_t>{0, 3, 1}));
  EXPECT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(taken.GetVertexCount(), 3);
}

TEST(Mesh, EmptyPointCloudForNoPoints)
{
  const float points[3] = {1, 2, 3};
  for (int32_t count : {0, -1, -1000})
  {
    // Checked before the next round makes another cloud, and not deleted here, as the cache owns
    // it.
    MOPRA::MESH* mesh = MOPRA::MESH::CreatePointCloud(count, points);
    EXPECT_EQ(mesh->GetVertexCount(), 0) << count;
    EXPECT_EQ(mesh->GetIndexCount(), 0u) << count;
  }
  // This test runs without the fixture, so it has to empty the cache itself.
  MOPRA::MESH::DeleteAll();
}

TEST(Mesh, CopiesShareTheirArrays)
{
  std::vector<float> v = Records({{0, 0, 0, 0, 0.25f}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}});
  const uint32_t indices[3] = {0, 1, 2};
  MOPRA::MESH* source = new MOPRA::MESH();
  ASSERT_TRUE(source->SetData(v.data(), (int64_t)v.size() * 4, indices, 12));
  MOPRA::MESH copy(*source);
  EXPECT_EQ(copy.GetVertices(), source->GetVertices());
  delete source; // the copy still holds the arrays (ASan checks)
  EXPECT_FLOAT_EQ(copy.GetVertices()[13], 0.25f);
  // Flips v, the second texture coordinate, in place: 0.25 becomes 1 - 0.25 = 0.75.
  copy.FlipTextureCoordinate(1);
  EXPECT_FLOAT_EQ(copy.GetVertices()[13], 0.75f);
  // New data makes new arrays for this mesh only.
  MOPRA::MESH other(copy);
  ASSERT_TRUE(copy.SetData(v.data(), (int64_t)v.size() * 4, indices, 12));
  // The other mesh still holds the old arrays, so the new ones cannot land at the same address.
  EXPECT_NE(copy.GetVertices(), other.GetVertices());
  EXPECT_FLOAT_EQ(other.GetVertices()[13], 0.75f);
}

TEST(Mesh, Flags)
{
  MOPRA::MESH mesh;
  mesh.AddFlags(0x1 | 0x2);
  EXPECT_FALSE(mesh.HasFlags(0x80));
  mesh.AddFlags(0x80);
  EXPECT_TRUE(mesh.HasFlags(0x80));
  // Flags add up and earlier ones stay: 0x1, 0x2 and 0x80 make 0x83.
  EXPECT_EQ(mesh.GetFlags(), 0x83u);
}
