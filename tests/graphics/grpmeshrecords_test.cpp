// Records written face by face as the faces are made are the records the
// mesh builds from its list, whatever room was taken for them.
#include <gtest/gtest.h>

#include <cstring> // memcmp

#include "graphics/grpface.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmeshrecords.h"

namespace
{
// Past the first stretch of pages had ahead (about 9,000 records).
const int FACES = 4000;

// Face f: positions, texture points and normals of its own; every fifth
// face has binormals and tangents too.
GRPFACE* Face(int f)
{
  auto point = [f](int k, float kind) { return new GRPPOINT((float)f + kind, (float)k, kind * 0.5f); };
  GRPFACE* face = new GRPFACE(point(0, 0), point(1, 0), point(2, 0));
  for (int k = 0; k < GRPFACE::CORNERS; k++)
  {
    face->SetTextureCoordinate(k, point(k, 1));
    face->SetVertexNormal(k, point(k, 2));
    if (f % 5 == 0)
    {
      face->SetBinormal(k, point(k, 3));
      face->SetTangent(k, point(k, 4));
    }
  }
  return face;
}
} // namespace

TEST(GrpMeshRecords, FaceByFaceGivesTheBuiltRecords)
{
  GRPMESH built, given;
  for (int f = 0; f < FACES; f++)
    built.GetFaces()->Add(Face(f));
  ASSERT_TRUE(built.BuildVertexArrays());
  // Room for more faces than are written, as a reader that drops some.
  GRPMESHRECORDS records;
  ASSERT_TRUE(records.Reserve(FACES + 100));
  for (int f = 0; f < FACES; f++)
    records.Write(built.GetFaces()->data[f]);
  EXPECT_EQ(records.GetFaceCount(), FACES);
  ASSERT_TRUE(records.Give(given));
  ASSERT_EQ(given.GetVertexCount(), 3 * FACES);
  EXPECT_EQ(given.GetIndexCount(), 3 * FACES);
  EXPECT_EQ(given.GetBuiltVertexCount(), 3 * FACES);
  EXPECT_EQ(memcmp(built.GetVertexData(), given.GetVertexData(), (size_t)3 * FACES * GRPMESH_VERTEX_BYTES), 0);
  EXPECT_EQ(memcmp(built.GetIndexData(), given.GetIndexData(), (size_t)3 * FACES * sizeof(int32_t)), 0);
  // Given once: the writer holds nothing after.
  EXPECT_EQ(records.GetFaceCount(), 0);
  EXPECT_FALSE(records.Give(given));
  EXPECT_EQ(given.GetVertexCount(), 3 * FACES);
}

TEST(GrpMeshRecords, WithoutRoomOrFacesNothingIsGiven)
{
  GRPMESH mesh;
  GRPMESHRECORDS records;
  for (int64_t faces : {(int64_t)0, (int64_t)-1, (int64_t)INT32_MAX})
    EXPECT_FALSE(records.Reserve(faces)) << faces;
  records.Write(nullptr);
  EXPECT_EQ(records.GetFaceCount(), 0);
  EXPECT_FALSE(records.Give(mesh));
  ASSERT_TRUE(records.Reserve(1));
  EXPECT_FALSE(records.Give(mesh));
  EXPECT_EQ(mesh.GetVertexData(), nullptr);
  // A null face gives zeros; a face past the room is not written.
  records.Write(nullptr);
  records.Write(nullptr);
  EXPECT_EQ(records.GetFaceCount(), 1);
  ASSERT_TRUE(records.Give(mesh));
  ASSERT_EQ(mesh.GetVertexCount(), 3);
  for (int i = 0; i < 3 * GRPMESH_VERTEX_FLOATS; i++)
    ASSERT_EQ(mesh.GetVertexData()[i], 0.0f) << i;
}
