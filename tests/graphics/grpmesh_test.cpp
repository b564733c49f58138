/*
 * Checks how a mesh turns its list of triangle faces into flat vertex records and indices, and
 * what welding, smoothing, bounds and cubic projection make of those arrays. Most tests add faces
 * through GetFaces, call BuildVertexArrays and read the floats back through Record; others hand in
 * ready arrays. A record starts with the position, followed by normal, binormal, tangent and two
 * texture floats at 3, 6, 9 and 12. The face list and the arrays are separate state, so the arrays
 * are built again after the list grows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "geometry/grpmappingprojectioncubic.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmesh.h"

namespace
{
// The number travels inside a pointer-sized argument and is what a face later answers from
// GetCornerIndex. The point is allocated here, and no test deletes one itself once a face has
// taken it.
GRPPOINT* P(float x, float y, float z, intptr_t number = 0)
{
  return new GRPPOINT(x, y, z, (void*)number);
}

// The order of the arguments is the winding and so decides the sign of the normal: (0,0,0),
// (1,0,0), (0,1,0) faces +z. Tests delete a face they keep to themselves, but not one they add to
// a mesh's list.
GRPFACE* Triangle(const float a[3], const float b[3], const float c[3])
{
  GRPFACE* face = new GRPFACE();
  face->AddVertex(P(a[0], a[1], a[2]));
  face->AddVertex(P(b[0], b[1], b[2]));
  face->AddVertex(P(c[0], c[1], c[2]));
  return face;
}

// Points into the mesh's own array, so fetch it again after anything that replaces the array. The
// index v is not checked against the vertex count.
const float* Record(GRPMESH& mesh, int v)
{
  return mesh.GetVertexData() + v * GRPMESH_VERTEX_FLOATS;
}

// A tetrahedron spanning (-1, 0, 2)-(3, 4, 5), faces wound outwards.
void Tetrahedron(GRPMESH& mesh)
{
  static const float a[3] = {-1, 0, 2}, b[3] = {3, 0, 2}, c[3] = {-1, 4, 2}, d[3] = {-1, 0, 5};
  KVECTOR<GRPFACE*>* faces = mesh.GetFaces();
  // a, c, b rather than a, b, c: (c - a) x (b - a) = (0, 0, -16), which points down and away from
  // the body above z = 2.
  faces->Add(Triangle(a, c, b));
  faces->Add(Triangle(a, b, d));
  faces->Add(Triangle(a, d, c));
  faces->Add(Triangle(b, c, d));
}
} // namespace

TEST(GRPMESH, OneRecordPerCornerWithoutWelding)
{
  static const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {1, 1, 0};
  GRPMESH mesh;
  EXPECT_EQ(mesh.GetType(), 9);
  mesh.GetFaces()->Add(Triangle(a, b, c));
  ASSERT_TRUE(mesh.BuildVertexArrays());
  // The count follows the corners, not the distinct points: two triangles over four points make
  // six records, with b and c stored twice.
  EXPECT_EQ(mesh.GetVertexCount(), 3);
  EXPECT_EQ(mesh.GetIndexCount(), 3);
  mesh.GetFaces()->Add(Triangle(b, d, c)); // shares the edge b-c
  ASSERT_TRUE(mesh.BuildVertexArrays());
  ASSERT_EQ(mesh.GetVertexCount(), 6);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(mesh.GetIndexData()[i], i);
  // Record 3 is the first corner of the second face, b with x = 1; record 4 is its second corner,
  // d with y = 1.
  EXPECT_FLOAT_EQ(Record(mesh, 3)[0], 1.0f);
  EXPECT_FLOAT_EQ(Record(mesh, 4)[1], 1.0f);
  // Nothing but the positions was given: every other float is zero.
  for (int v = 0; v < 6; v++)
    for (int f = 3; f < GRPMESH_VERTEX_FLOATS; f++)
      EXPECT_EQ(Record(mesh, v)[f], 0.0f) << "vertex " << v << " float " << f;
}

TEST(GRPMESH, AttributesGoToTheirFloats)
{
  static const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  GRPMESH mesh;
  GRPFACE* face = Triangle(a, b, c);
  face->SetVertexNormal(1, P(0, 0, 1));
  face->SetBinormal(1, P(1, 2, 3));
  face->SetTangent(1, P(4, 5, 6));
  // The third component, 9, has no place in a record, which keeps two texture floats; it must not
  // spill into the expected values below.
  face->SetTextureCoordinate(1, P(0.25f, 0.75f, 9));
  mesh.GetFaces()->Add(face);
  ASSERT_TRUE(mesh.BuildVertexArrays());
  const float* r = Record(mesh, 1);
  const float expected[14] = {1, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 0.25f, 0.75f};
  for (int f = 0; f < 14; f++)
    EXPECT_FLOAT_EQ(r[f], expected[f]) << "float " << f;
  // Attributes belong to one corner: corner 0 was given no normal, so its floats stay zero
  // although corner 1 of the same face has one.
  EXPECT_EQ(Record(mesh, 0)[GRPMESH_VERTEX_NORMAL + 2], 0.0f);
}

TEST(GRPMESH, BuildWithoutFacesKeepsTheArrays)
{
  float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  GRPMESH mesh;
  ASSERT_TRUE(mesh.SetVertexArrays(3, positions, positions, positions));
  float* before = mesh.GetVertexData();
  EXPECT_FALSE(mesh.BuildVertexArrays());
  // The same pointer, not just equal contents: a build that fails for want of faces must not free
  // or replace arrays that were handed in.
  EXPECT_EQ(mesh.GetVertexData(), before);
  EXPECT_EQ(mesh.GetVertexCount(), 3);
}

TEST(GRPMESH, SetFacesCopiesInReverseOrder)
{
  static const float a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {3, 0, 0};
  KVECTOR<GRPFACE*> faces;
  // All three corners of a face are equal, so a single x value tells which face ended up where.
  faces.Add(Triangle(a, a, a));
  faces.Add(Triangle(b, b, b));
  faces.Add(Triangle(c, c, c));
  GRPMESH mesh;
  ASSERT_TRUE(mesh.SetFaces(faces));
  ASSERT_EQ(mesh.GetFaces()->size, 3u);
  EXPECT_FLOAT_EQ(mesh.GetFaces()->data[0]->GetPosition(0)->x, 3.0f);
  EXPECT_FLOAT_EQ(mesh.GetFaces()->data[2]->GetPosition(0)->x, 1.0f);
  // The mesh holds copies of the faces, which is why the source list can delete its own below
  // without touching the mesh.
  EXPECT_NE(mesh.GetFaces()->data[2], faces.data[0]);
  // No build is called in this test: SetFaces has already filled the records, in the reversed
  // order.
  EXPECT_FLOAT_EQ(Record(mesh, 0)[0], 3.0f);
  faces.DeleteContents();
  // The mesh's own list as the source: reversed again, nothing read after it was freed.
  ASSERT_TRUE(mesh.SetFaces(*mesh.GetFaces()));
  ASSERT_EQ(mesh.GetFaces()->size, 3u);
  EXPECT_FLOAT_EQ(mesh.GetFaces()->data[0]->GetPosition(0)->x, 1.0f);
  EXPECT_FLOAT_EQ(Record(mesh, 0)[0], 1.0f);
}

TEST(GRPMESH, BoundsAndNormalsOfATetrahedron)
{
  GRPMESH mesh;
  Tetrahedron(mesh);
  ASSERT_TRUE(mesh.BuildVertexArrays());
  GRPAABB box;
  ASSERT_TRUE(mesh.ComputeBounds(box));
  EXPECT_FLOAT_EQ(box.min.x, -1.0f);
  EXPECT_FLOAT_EQ(box.min.y, 0.0f);
  EXPECT_FLOAT_EQ(box.min.z, 2.0f);
  EXPECT_FLOAT_EQ(box.max.x, 3.0f);
  EXPECT_FLOAT_EQ(box.max.y, 4.0f);
  EXPECT_FLOAT_EQ(box.max.z, 5.0f);
  EXPECT_FLOAT_EQ(box.size[0], 4.0f);
  EXPECT_FLOAT_EQ(box.size[1], 4.0f);
  EXPECT_FLOAT_EQ(box.size[2], 3.0f);

  // The slanted face b, c, d gives (c - b) x (d - b) = (12, 12, 16), which is 20 times (0.6, 0.6,
  // 0.8). That vector has length sqrt(1.36), so the loop divides it by len before comparing; the
  // other three are unit vectors already.
  const float expected[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0.6f, 0.6f, 0.8f}};
  for (int f = 0; f < 4; f++)
  {
    GRPFACE* face = mesh.GetFaces()->data[f];
    ASSERT_TRUE(face->ComputeNormal());
    const float len = f == 3 ? std::sqrt(0.36f + 0.36f + 0.64f) : 1.0f;
    EXPECT_NEAR(face->GetNormal().x, expected[f][0] / len, 1e-5f) << "face " << f;
    EXPECT_NEAR(face->GetNormal().y, expected[f][1] / len, 1e-5f) << "face " << f;
    EXPECT_NEAR(face->GetNormal().z, expected[f][2] / len, 1e-5f) << "face " << f;
  }
  GRPMESH empty;
  EXPECT_FALSE(empty.ComputeBounds(box));
}

TEST(GRPFACE, NormalOfTheUnitTriangleAndDegenerateFaces)
{
  static const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  GRPFACE* face = Triangle(a, b, c);
  face->ComputeNormal();
  EXPECT_FLOAT_EQ(face->GetNormal().z, 1.0f);
  delete face;
  // Collinear corners: the zero normal stays zero.
  face = Triangle(a, b, b);
  // With two corners in one place the cross product is zero. Dividing it by its length would give
  // NaN, so the exact comparison with 0 also guards against that.
  face->ComputeNormal();
  EXPECT_EQ(face->GetNormal().GetLength(), 0.0f);
  // A fourth corner is refused; a face without positions has no normal.
  EXPECT_FALSE(face->AddVertex(P(5, 5, 5)));
  delete face;
  GRPFACE blank;
  EXPECT_FALSE(blank.ComputeNormal());
}

TEST(GRPFACE, CopyTakesPointsNormalAndCornerIndices)
{
  GRPFACE source(P(0, 0, 0, 7), P(1, 0, 0, 8), P(0, 1, 0, 9));
  EXPECT_EQ(source.GetCornerIndex(2), 9);
  source.SetTextureCoordinate(0, P(0.5f, 0.5f, 0));
  source.ComputeNormal();
  GRPFACE copy(source);
  EXPECT_NE(copy.GetPosition(1), source.GetPosition(1));
  EXPECT_FLOAT_EQ(copy.GetPosition(1)->x, 1.0f);
  EXPECT_FLOAT_EQ(copy.GetTextureCoordinate(0)->y, 0.5f);
  // A corner without a texture coordinate stays without one in the copy; no default point is made
  // for it.
  EXPECT_EQ(copy.GetTextureCoordinate(1), nullptr);
  EXPECT_EQ(copy.GetCornerIndex(0), 7);
  EXPECT_FLOAT_EQ(copy.GetNormal().z, 1.0f);
  EXPECT_EQ(copy.GetCornerCount(), 3);
}

TEST(GRPMESH, CreateFromArraysAndSmoothNormals)
{
  // Two triangles of a square folded along its diagonal 0-2.
  KVECTOR<float> positions, normals;
  KVECTOR<int32_t> triples;
  // Points 0 to 2 lie in the plane z = 0 and point 3 is lifted to z = 1, so the two triangles have
  // different normals and an average can be told from either.
  const float p[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  for (float v : p)
  {
    positions.Add(v);
    normals.Add(0.0f);
  }
  for (int32_t i : {0, 1, 2, 0, 2, 3})
    triples.Add(i);
  GRPMESH mesh;
  ASSERT_TRUE(mesh.CreateFromArrays(&positions, &normals, &triples));
  ASSERT_EQ(mesh.GetVertexCount(), 6);
  EXPECT_EQ(mesh.GetFaces()->data[1]->GetCornerIndex(2), 3);
  // SmoothNormals averages the normals held by the faces, so they have to be computed first.
  for (uint32_t f = 0; f < mesh.GetFaces()->size; f++)
    mesh.GetFaces()->data[f]->ComputeNormal();
  mesh.SmoothNormals();
  // Records 0 and 2 are named by both faces: the average of (0,0,1) and the
  // second face's normal; record 1 only by the first face.
  GRPVECTOR second = mesh.GetFaces()->data[1]->GetNormal();
  // The average is not brought back to unit length. The second normal is (1, -1, 1) / sqrt(3), so
  // z is (1 + 0.577) / 2 = 0.789, where a normalised sum would give about 0.888.
  EXPECT_NEAR(Record(mesh, 0)[5], (1.0f + second.z) / 2, 1e-5f);
  EXPECT_NEAR(Record(mesh, 1)[5], 1.0f, 1e-5f);

  // An index past the points is refused, not read.
  triples.Add(99);
  GRPMESH refused;
  EXPECT_FALSE(refused.CreateFromArrays(&positions, &normals, &triples));
  EXPECT_EQ(refused.GetVertexCount(), 0);
}

TEST(GRPMESH, IndexedTextureCoordinatesFollowCornerIndices)
{
  GRPMESH mesh;
  // The corner numbers 2, 1 and 40 choose the record that receives each texture coordinate. One
  // face makes three records, so 40 is out of range.
  GRPFACE* face = new GRPFACE(P(0, 0, 0, 2), P(1, 0, 0, 1), P(0, 1, 0, 40));
  face->SetTextureCoordinate(0, P(0.5f, 0.25f, 0));
  face->SetTextureCoordinate(2, P(0.9f, 0.9f, 0)); // names no record: skipped
  mesh.GetFaces()->Add(face);
  // Set by hand so that the check after the build can see the flag being cleared; new contents
  // need a new upload.
  mesh.SetUploaded(true);
  ASSERT_TRUE(mesh.BuildWithIndexedTextureCoordinates());
  EXPECT_FALSE(mesh.IsUploaded());
  EXPECT_FLOAT_EQ(Record(mesh, 2)[12], 0.5f);
  EXPECT_FLOAT_EQ(Record(mesh, 2)[13], 0.25f);
  EXPECT_FLOAT_EQ(Record(mesh, 1)[12], 0.0f); // corner 1 has none
}

// Two triangles sharing the edge b-c, the second with a normal at d: the
// records of b and c are equal in both and become one each; d's differs
// from every other and stays. Each corner still names its own position.
TEST(GRPMESH, WeldingKeepsOneRecordOfEqualCornersAndTheCornerOrder)
{
  static const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {1, 1, 0};
  GRPMESH mesh;
  mesh.GetFaces()->Add(Triangle(a, b, c));
  mesh.GetFaces()->Add(Triangle(b, d, c));
  ASSERT_TRUE(mesh.BuildVertexArrays());
  ASSERT_EQ(mesh.GetVertexCount(), 6);
  mesh.GetVertexData()[4 * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_NORMAL + 2] = 1.0f; // d's normal (0, 0, 1)
  mesh.SetUploaded(true);
  ASSERT_TRUE(mesh.WeldRecords());
  EXPECT_FALSE(mesh.IsUploaded());
  ASSERT_EQ(mesh.GetVertexCount(), 4);
  ASSERT_EQ(mesh.GetIndexCount(), 6);
  // The first face keeps records 0, 1, 2. In the second, b is found again as 1, d is new and takes
  // the next place, 3, and c is found as 2.
  const int expected[6] = {0, 1, 2, 1, 3, 2};
  const float* corners[6] = {a, b, c, b, d, c};
  for (int i = 0; i < 6; i++)
  {
    EXPECT_EQ(mesh.GetIndexData()[i], expected[i]) << "index " << i;
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(Record(mesh, mesh.GetIndexData()[i])[k], corners[i][k]) << "corner " << i;
  }
  EXPECT_EQ(Record(mesh, 3)[GRPMESH_VERTEX_NORMAL + 2], 1.0f);
  // Welded again: nothing left to share.
  ASSERT_TRUE(mesh.WeldRecords());
  EXPECT_EQ(mesh.GetVertexCount(), 4);
  GRPMESH empty;
  EXPECT_FALSE(empty.WeldRecords());
}

// A mesh freed at its upload keeps its counts (what the buffers hold).
TEST(GRPMESH, FreeingTheArraysKeepsTheCounts)
{
  GRPMESH mesh;
  Tetrahedron(mesh);
  ASSERT_TRUE(mesh.BuildVertexArrays());
  EXPECT_FALSE(mesh.IsFreedAtUpload());
  mesh.SetFreedAtUpload(true);
  mesh.FreeArrays();
  EXPECT_EQ(mesh.GetVertexData(), nullptr);
  EXPECT_EQ(mesh.GetIndexData(), nullptr);
  // Four faces of three corners each: the counts outlive the arrays, so a count above zero does
  // not mean there is data to read.
  EXPECT_EQ(mesh.GetVertexCount(), 12);
  EXPECT_EQ(mesh.GetIndexCount(), 12);
}

TEST(GRPMESH, CopyArraysAndOwnership)
{
  GRPMESH source;
  Tetrahedron(source);
  source.BuildVertexArrays();
  GRPMESH copy;
  copy.SetUploaded(true);
  ASSERT_TRUE(copy.CopyArrays(source.GetVertexCount(), source.GetVertexData(), source.GetIndexCount(),
                              source.GetIndexData()));
  EXPECT_FALSE(copy.IsUploaded());
  EXPECT_NE(copy.GetVertexData(), source.GetVertexData());
  // Float 2 of record 11, the z of the last vertex, shows that the copy reaches the end of the
  // array.
  EXPECT_EQ(copy.GetVertexData()[GRPMESH_VERTEX_FLOATS * 11 + 2], source.GetVertexData()[GRPMESH_VERTEX_FLOATS * 11 + 2]);
  EXPECT_FALSE(copy.CopyArrays(0, nullptr, 0, nullptr));
  // Setting the array it already holds keeps it.
  float* same = copy.GetVertexData();
  // A setter that freed its old array without comparing pointers would be left holding freed
  // memory here.
  copy.SetVertexData(same);
  EXPECT_EQ(copy.GetVertexData(), same);
}

TEST(GRPMESH, CubicProjection)
{
  // Box (0, 0, 0)-(2, 4, 1); a vertex at (1, 1, 0).
  float positions[9] = {1, 1, 0, 1, 1, 0, 1, 1, 0};
  // One normal for each outcome: z is largest, x and y tie, y is largest in size though negative.
  float normals[9] = {0, 0, 1, 1, 1, 0, 0, -1, 0};
  GRPMESH mesh;
  mesh.SetVertexArrays(3, positions, normals, nullptr);
  GRPAABB box;
  box.min = GRPPOINT(0, 0, 0);
  box.max = GRPPOINT(2, 4, 1);
  GRPMAPPINGPROJECTIONCUBIC cubic;
  ASSERT_TRUE(cubic.ApplyToMesh(&mesh, box));
  // The axis of the normal is dropped and the other two are scaled to the box: x gives (1 - 0) / 2
  // = 0.5 and y gives (1 - 0) / 4 = 0.25.
  EXPECT_FLOAT_EQ(Record(mesh, 0)[12], 0.5f);
  EXPECT_FLOAT_EQ(Record(mesh, 0)[13], 0.25f);
  EXPECT_FLOAT_EQ(Record(mesh, 1)[12], 0.0f); // a tie: (0, 0)
  EXPECT_FLOAT_EQ(Record(mesh, 1)[13], 0.0f);
  EXPECT_FLOAT_EQ(Record(mesh, 2)[12], 0.5f); // y normal: x and z
  EXPECT_FLOAT_EQ(Record(mesh, 2)[13], 0.0f);
  GRPMAPPINGPROJECTION none;
  EXPECT_FALSE(none.ApplyToMesh(&mesh, box));
}

TEST(GRPMESH, CubicProjectionOfAnElementUsesItsBounds)
{
  // A quad in the z = 0 plane from (2, 2) to (6, 4), facing +z.
  float positions[12] = {2, 2, 0, 6, 2, 0, 6, 4, 0, 2, 4, 0};
  float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  GRPMESH* mesh = new GRPMESH();
  mesh->SetVertexArrays(4, positions, normals, nullptr);
  GRPELEMENT element;
  element.SetMesh(mesh);
  GRPMAPPINGPROJECTIONCUBIC cubic;
  ASSERT_TRUE(cubic.Apply(&element));
  // No box is passed, so the range comes from the element: x runs from 2 to 6 and y from 2 to 4,
  // and the corner (6, 4) lands on (1, 1). The box has no depth in z, but z is the dropped axis.
  const float expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; v++)
  {
    EXPECT_FLOAT_EQ(Record(*mesh, v)[12], expected[v][0]) << v;
    EXPECT_FLOAT_EQ(Record(*mesh, v)[13], expected[v][1]) << v;
  }
  GRPELEMENT empty;
  EXPECT_FALSE(cubic.Apply(&empty));
}

TEST(GRPMESH, TheMeshSetFollowsEveryMesh)
{
  // The counts cover every mesh of the process, so the test compares against the values found at
  // its start.
  uint32_t before = GRPMESH::GetLiveCount();
  uint32_t made = GRPMESH::GetCreatedCount();
  {
    GRPMESH a;
    a.SetName(u"quad");
    a.SetIndexBuffer(5);
    EXPECT_EQ(GRPMESH::GetLiveCount(), before + 1);
    std::string list = GRPMESH::ListMeshes();
    EXPECT_EQ(list[0], '\n');
    EXPECT_NE(list.find(" quad " + std::to_string((uintptr_t)&a) + " 5 0\n"), std::string::npos);
    // 5 is no buffer made by this test, so it is taken back before the mesh is destroyed.
    a.SetIndexBuffer(0);
  }
  EXPECT_EQ(GRPMESH::GetLiveCount(), before);
  // Unlike the live count, the created count does not go down again when a mesh is destroyed.
  EXPECT_EQ(GRPMESH::GetCreatedCount(), made + 1);
}

TEST(GRPMESH, MeshesComeAndGoOnSeveralThreads)
{
  uint32_t before = GRPMESH::GetLiveCount();
  std::vector<std::thread> threads;
  // 2,000 meshes are made and deleted across four threads; one lost update of the shared count
  // would leave it different from before.
  for (int t = 0; t < 4; t++)
    threads.emplace_back([] {
      for (int i = 0; i < 500; i++)
      {
        GRPMESH* mesh = new GRPMESH();
        delete mesh;
      }
    });
  // All threads must have ended before the count is read, and a std::thread destroyed while still
  // joinable terminates the program.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(GRPMESH::GetLiveCount(), before);
}
