// Faces and points from a mesh's blocks beside heap faces in the same list:
// the same records, and each face freed once by its owner (ASan and
// LeakSanitizer watch the frees).
#include <gtest/gtest.h>

#include <cstring> // memcmp

#include "graphics/grpface.h"
#include "graphics/grpfaceblocks.h"
#include "graphics/grpmesh.h"

namespace
{
// Corner k of face f: a position, texture point and normal of its own.
GRPPOINT Corner(int f, int k, float kind)
{
  return GRPPOINT((float)f + kind, (float)k, kind * 0.5f, (void*)(intptr_t)(3 * f + k));
}

GRPFACE* HeapFace(int f)
{
  GRPFACE* face = new GRPFACE(new GRPPOINT(Corner(f, 0, 0)), new GRPPOINT(Corner(f, 1, 0)),
                              new GRPPOINT(Corner(f, 2, 0)));
  for (int k = 0; k < 3; k++)
  {
    face->SetTextureCoordinate(k, new GRPPOINT(Corner(f, k, 1)));
    face->SetVertexNormal(k, new GRPPOINT(Corner(f, k, 2)));
  }
  return face;
}

GRPFACE* BlockFace(GRPFACEBLOCKS& blocks, int f)
{
  GRPFACE* face = blocks.NewFace();
  face->BorrowCorners(blocks.NewPoint(Corner(f, 0, 0)), blocks.NewPoint(Corner(f, 1, 0)),
                      blocks.NewPoint(Corner(f, 2, 0)));
  for (int k = 0; k < 3; k++)
  {
    face->BorrowPoint(GRPFACE_KIND_TEXCOORD, k, blocks.NewPoint(Corner(f, k, 1)));
    face->BorrowPoint(GRPFACE_KIND_NORMAL, k, blocks.NewPoint(Corner(f, k, 2)));
  }
  return face;
}

const int FACES = 200; // past the first block's 64
} // namespace

TEST(GrpFaceBlocks, BlockFacesGiveTheRecordsOfHeapFaces)
{
  GRPMESH heap, mixed;
  for (int f = 0; f < FACES; f++)
  {
    heap.GetFaces()->Add(HeapFace(f));
    // Every third face of the mixed mesh is a heap face added one by one.
    mixed.GetFaces()->Add(f % 3 ? BlockFace(*mixed.GetFaceBlocks(), f) : HeapFace(f));
  }
  ASSERT_TRUE(heap.BuildVertexArrays());
  ASSERT_TRUE(mixed.BuildVertexArrays());
  ASSERT_EQ(mixed.GetVertexCount(), 3 * FACES);
  EXPECT_EQ(memcmp(heap.GetVertexData(), mixed.GetVertexData(), (size_t)3 * FACES * GRPMESH_VERTEX_BYTES), 0);
  EXPECT_EQ(memcmp(heap.GetIndexData(), mixed.GetIndexData(), (size_t)3 * FACES * sizeof(int32_t)), 0);
  for (int f = 0; f < FACES; f++)
  {
    GRPFACE* face = mixed.GetFaces()->data[f];
    EXPECT_EQ(mixed.GetFaceBlocks()->Owns(face), f % 3 != 0) << f;
    EXPECT_EQ(face->GetCornerIndex(2), 3 * f + 2);
  }
}

TEST(GrpFaceBlocks, ClearAndCopiesFreeEachFaceOnce)
{
  GRPMESH mesh;
  for (int f = 0; f < FACES; f++)
    mesh.GetFaces()->Add(f % 2 ? BlockFace(*mesh.GetFaceBlocks(), f) : HeapFace(f));
  // Copies own their points; the blocks go with the old faces.
  ASSERT_TRUE(mesh.SetFaces(*mesh.GetFaces()));
  EXPECT_FALSE(mesh.GetFaceBlocks()->Owns(mesh.GetFaces()->data[1]));
  EXPECT_FLOAT_EQ(mesh.GetFaces()->data[FACES - 2]->GetPosition(1)->x, 1.0f);
  mesh.GetFaces()->Add(BlockFace(*mesh.GetFaceBlocks(), 0));
  mesh.Clear();
  EXPECT_EQ(mesh.GetFaces()->size, 0u);
  mesh.GetFaces()->Add(BlockFace(*mesh.GetFaceBlocks(), 1));
  mesh.GetFaces()->Add(HeapFace(2));
}

TEST(GrpFaceBlocks, AFaceDeletesOnlyThePointsItOwns)
{
  GRPFACEBLOCKS blocks;
  blocks.Reserve(1, 2);
  GRPFACE* face = blocks.NewFace();
  GRPPOINT* borrowed = blocks.NewPoint(1, 2, 3);
  face->BorrowPoint(GRPFACE_KIND_NORMAL, 0, borrowed);
  // Setting the same point again keeps it borrowed.
  face->SetVertexNormal(0, borrowed);
  // An owned point that a borrowed slot replaces is deleted.
  face->SetVertexNormal(1, new GRPPOINT(4, 5, 6));
  face->BorrowPoint(GRPFACE_KIND_NORMAL, 1, nullptr);
  // A heap point replacing a borrowed one is owned from then on.
  face->BorrowPoint(GRPFACE_KIND_TANGENT, 2, blocks.NewPoint(7, 8, 9));
  face->SetTangent(2, new GRPPOINT(7, 8, 9));
  EXPECT_TRUE(blocks.Owns(face));
  EXPECT_EQ(face->GetVertexNormal(0), borrowed);
  GRPFACE copy(*face);
  EXPECT_NE(copy.GetVertexNormal(0), borrowed);
  EXPECT_FLOAT_EQ(copy.GetPoint(GRPFACE_KIND_TANGENT, 2)->z, 9.0f);
}

TEST(GrpFaceBlocks, BorrowingAPointTheFaceAlreadyHoldsLeavesItToTheCaller)
{
  GRPPOINT* point = new GRPPOINT(1, 2, 3);
  GRPFACE* face = new GRPFACE();
  face->SetVertexNormal(0, point);
  face->BorrowPoint(GRPFACE_KIND_NORMAL, 0, point);
  delete face;
  EXPECT_FLOAT_EQ(point->z, 3.0f); // still alive: read under the sanitizers
  delete point;
}

TEST(GrpFaceBlocks, AppendFacesListsThemInTheOrderMadeAcrossBlocks)
{
  // Many more faces and points than one stretch of pages (2 MiB) and than
  // the reserve, so several blocks and stretches are crossed.
  const int many = 40000;
  GRPFACEBLOCKS blocks;
  blocks.Reserve(1000, 9000);
  KVECTOR<GRPFACE*> made;
  for (int f = 0; f < many; f++)
    made.Add(BlockFace(blocks, f));
  EXPECT_EQ(blocks.GetFaceCount(), (size_t)many);
  KVECTOR<GRPFACE*> list;
  list.Add(nullptr);
  blocks.AppendFaces(list);
  ASSERT_EQ(list.size, (uint32_t)many + 1);
  EXPECT_EQ(list.data[0], nullptr);
  for (int f = 0; f < many; f++)
  {
    ASSERT_EQ(list.data[f + 1], made.data[f]) << f;
    // What was written stays as written.
    EXPECT_FLOAT_EQ(made.data[f]->GetVertexNormal(2)->x, (float)f + 2) << f;
    EXPECT_EQ(made.data[f]->GetCornerIndex(1), 3 * f + 1) << f;
  }
  GRPFACEBLOCKS empty;
  empty.AppendFaces(list);
  EXPECT_EQ(list.size, (uint32_t)many + 1);
  EXPECT_EQ(empty.GetFaceCount(), 0u);
}
