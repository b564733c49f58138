#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "platform/grpsettings.h"

namespace
{
// A mesh of count vertices at (i, 2i, 3i) with the given indices.
GRPMESH* MakeMesh(int32_t count, std::vector<int32_t> indices)
{
  std::vector<float> vertices((size_t)count * GRPMESH_VERTEX_FLOATS, 0.0f);
  for (int32_t i = 0; i < count; i++)
  {
    vertices[(size_t)i * GRPMESH_VERTEX_FLOATS + 0] = (float)i;
    vertices[(size_t)i * GRPMESH_VERTEX_FLOATS + 1] = 2.0f * i;
    vertices[(size_t)i * GRPMESH_VERTEX_FLOATS + 2] = 3.0f * i;
  }
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(count, vertices.data(), (int32_t)indices.size(), indices.data());
  return mesh;
}

// Records the events it hears; on event 2 from an element it drops it from
// its list, as a pass drops a drawable from its draw list.
class LISTKEEPER : public GRPOBSERVER
{
public:
  std::vector<GRPELEMENT*> list;
  std::vector<int> events;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    events.push_back(event);
    if (event == GRPSUBJECT_EVENT_DELETED)
    {
      GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(subject);
      EXPECT_NE(element, nullptr); // still whole when it tells
      for (size_t i = 0; i < list.size(); i++)
        if (list[i] == element)
          list.erase(list.begin() + (long)i--);
    }
    return true;
  }
};

// The built-in programs while it lives; they go with the library after.
class BUILTINS
{
public:
  BUILTINS() { GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms(); }
  ~BUILTINS() { GRPSHADERLIBRARY::DeleteInstance(); }
};

GRPSHADERPROGRAM* Program(const char16_t* name)
{
  return GRPSHADERLIBRARY::GetProgram(name);
}
} // namespace

TEST(GrpElement, ProgramChoice)
{
  struct CASE
  {
    const char* what;
    bool lighting;
    int quality;
    bool diffuseLayer, reflectionLayer, morph, skin;
    const char16_t* expected; // null: no program
  };
  const CASE cases[] = {
    {"unlit", false, 3, false, false, false, false, u"Diffuse"},
    {"lit, quality 0", true, 0, false, false, false, false, u"Diffuse"},
    {"lit, quality 3, no material", true, 3, false, false, false, false, u"DOTDiff"},
    {"lit, quality 6", true, 6, false, false, false, false, nullptr},
    {"textured, unlit", false, 3, true, false, false, false, u"Texture"},
    {"textured, quality 2", true, 2, true, false, false, false, u"DOT3"},
    {"textured, quality 4", true, 4, true, false, false, false, u"DOT3PerFragment"},
    {"textured and reflective, unlit", false, 0, true, true, false, false, u"ReflectiveTexture"},
    {"reflective only", true, 3, false, true, false, false, u"ReflectiveDiffuse"},
    {"morph, quality 0", true, 0, false, false, true, false, u"Diffuse"},
    {"morph, quality 2", true, 2, false, false, true, false, u"Morph"},
    {"morph, quality 5", true, 5, true, false, true, false, u"MorphDot3"},
    {"morph, unlit", false, 2, true, false, true, false, u"Texture"},
    {"skin at any quality", true, 6, true, false, false, true, u"Skinning"},
  };
  GRPSETTINGS saved = GRPSETTINGS::Get();
  BUILTINS builtIns;
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.what);
    GRPSETTINGS::Get().lighting = c.lighting;
    GRPSETTINGS::Get().lightningDetail = c.quality;
    GRPMATERIAL material;
    if (c.diffuseLayer)
      material.AddLayer(GRPMATERIAL_LAYER_DIFFUSE, nullptr);
    if (c.reflectionLayer)
      material.AddLayer(GRPMATERIAL_LAYER_REFLECTION, nullptr);
    GRPNODE node;
    node.SetMaterial(c.diffuseLayer || c.reflectionLayer ? &material : nullptr);
    GRPELEMENT element;
    EXPECT_EQ(element.SelectProgram(), nullptr); // no node
    element.SetNode(&node);
    if (c.morph)
      element.SetMorphDeformer(new GRPDEFORMER());
    if (c.skin)
      element.SetSkin(new GRPSKIN());
    GRPSHADERPROGRAM* chosen = element.SelectProgram();
    EXPECT_EQ(chosen, c.expected ? Program(c.expected) : nullptr);
    EXPECT_EQ(element.GetProgram(), nullptr); // chosen, not stored
  }
  GRPSETTINGS::Get() = saved;
}

TEST(GrpElement, ComparatorOrder)
{
  BUILTINS builtIns;
  GRPELEMENT::COMPARATOR comparator;
  GRPMATERIAL textured, plain;
  textured.AddLayer(GRPMATERIAL_LAYER_DIFFUSE, nullptr);
  GRPNODE withTexture, withPlain, bare;
  withTexture.SetMaterial(&textured);
  withPlain.SetMaterial(&plain);

  GRPELEMENT a, b;
  a.SetPriority(50);
  EXPECT_EQ(comparator.Compare(&a, &b), 1) << "lower priority first";
  EXPECT_EQ(comparator.Compare(&b, &a), -1);

  a.SetPriority(100);
  a.SetProgram(Program(u"Red"));
  b.SetProgram(Program(u"Texture"));
  EXPECT_EQ(comparator.Compare(&a, &b), 1) << "lower library index first";
  b.SetProgram(Program(u"Red"));

  a.SetNode(&bare);
  b.SetNode(&withPlain);
  EXPECT_EQ(comparator.Compare(&a, &b), -1) << "no material goes after one";
  EXPECT_EQ(comparator.Compare(&b, &a), 1);
  a.SetNode(&withTexture);
  EXPECT_EQ(comparator.Compare(&a, &b), 1) << "textured before untextured";
  EXPECT_EQ(comparator.Compare(&b, &a), -1) << "equal or worse goes last";

  // Two uploaded elements: the higher vertex buffer name first.
  GRPMESH* ma = MakeMesh(3, {0, 1, 2});
  GRPMESH* mb = MakeMesh(3, {0, 1, 2});
  a.SetMesh(ma);
  b.SetMesh(mb);
  ma->SetUploaded(true);
  mb->SetUploaded(true);
  ma->SetVertexBuffer(7);
  mb->SetVertexBuffer(3);
  EXPECT_EQ(comparator.Compare(&a, &b), 1);
  EXPECT_EQ(comparator.Compare(&b, &a), -1);
  // The names are not real GL buffers.
  ma->SetVertexBuffer(0);
  mb->SetVertexBuffer(0);
}

TEST(GrpElement, ProgramAndPriorityEvents)
{
  BUILTINS builtIns;
  GRPELEMENT element;
  LISTKEEPER keeper;
  keeper.Subscribe(&element);
  element.SetProgram(Program(u"Red"));
  element.SetProgram(Program(u"Red")); // the same: no event
  element.SetPriority(5);
  EXPECT_EQ(keeper.events, (std::vector<int>{GRPSUBJECT_EVENT_DRAWABLECHANGED, GRPSUBJECT_EVENT_DRAWABLECHANGED}));
  keeper.Unsubscribe(&element);
}

TEST(GrpElement, VisibilityAtExactlyHalfIsHidden)
{
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  EXPECT_TRUE(element.IsVisible());
  element.SetVisibility(0.5f);
  EXPECT_FALSE(element.IsVisible());
  element.SetVisibility(0.51f);
  EXPECT_TRUE(element.IsVisible());
}

TEST(GrpElement, MergedIndicesMoveByTheVertexCount)
{
  // A quad of 4 vertices and 6 indices, then a triangle: the triangle's
  // indices name its own vertices, which now start at 4 (not at 6).
  GRPELEMENT element;
  element.SetMesh(MakeMesh(4, {0, 1, 2, 0, 2, 3}));
  GRPMESH* triangle = MakeMesh(3, {0, 1, 2});
  ASSERT_TRUE(element.MergeMesh(triangle));
  GRPMESH* mesh = element.GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 7);
  ASSERT_EQ(mesh->GetIndexCount(), 9);
  const int32_t expected[9] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(mesh->GetIndexData()[i], expected[i]) << i;
  // The triangle's second vertex follows the quad's four.
  EXPECT_FLOAT_EQ(mesh->GetVertexData()[5 * GRPMESH_VERTEX_FLOATS + 1], 2.0f);
  EXPECT_FALSE(mesh->IsUploaded());
  delete triangle;
}

TEST(GrpElement, BoundingBox)
{
  GRPELEMENT element;
  element.SetMesh(MakeMesh(1, {0}));
  element.UpdateBoundingBox();
  GRPBB* box = element.GetBoundingBox();
  EXPECT_FLOAT_EQ(box->min.x, 0.0f);
  EXPECT_FLOAT_EQ(box->max.x, 0.0f);
  EXPECT_FLOAT_EQ(box->size[0], 0.0f);

  element.SetMesh(MakeMesh(4, {0, 1, 2, 3}));
  element.UpdateBoundingBox();
  EXPECT_FLOAT_EQ(box->max.y, 6.0f);
  EXPECT_FLOAT_EQ(box->max.z, 9.0f);
  EXPECT_FLOAT_EQ(box->size[2], 9.0f);

  box->tag = 1; // a kept box is not recomputed
  element.SetMesh(MakeMesh(1, {0}));
  element.UpdateBoundingBox();
  EXPECT_FLOAT_EQ(box->max.y, 6.0f);
}

TEST(GrpElement, BakeTranslationMovesButDoesNotScale)
{
  GRPNODE node;
  node.SetPosition(1, 2, 3);
  node.SetUniformScale(2.0f);
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeMesh(2, {0, 1}));
  ASSERT_TRUE(element.BakeTranslation(true));
  const float* v = element.GetMesh()->GetVertexData();
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 2.0f);
  EXPECT_FLOAT_EQ(v[2], 3.0f);
  EXPECT_FLOAT_EQ(v[GRPMESH_VERTEX_FLOATS + 0], 2.0f);
  EXPECT_FLOAT_EQ(v[GRPMESH_VERTEX_FLOATS + 2], 6.0f);
  EXPECT_FLOAT_EQ(node.GetPosition()->x, 0.0f);
  EXPECT_FLOAT_EQ(node.GetScale()->y, 1.0f);
}

TEST(GrpElement, BakeTransformAppliesTheWholeLocalMatrix)
{
  GRPNODE node;
  node.SetPosition(1, 0, 0);
  node.SetRotation(0, 0, 90);
  node.SetUniformScale(2.0f);
  GRPELEMENT element;
  element.SetNode(&node);
  GRPMESH* mesh = MakeMesh(2, {0, 1});
  mesh->GetVertexData()[GRPMESH_VERTEX_FLOATS + 3] = 1.0f; // normal (1, 0, 0)
  element.SetMesh(mesh);
  ASSERT_TRUE(element.BakeTransform());
  const float* v = element.GetMesh()->GetVertexData() + GRPMESH_VERTEX_FLOATS;
  // (1, 2, 3) scaled by 2, turned 90 degrees about z, moved by (1, 0, 0).
  EXPECT_NEAR(v[0], -3.0f, 1e-5f);
  EXPECT_NEAR(v[1], 2.0f, 1e-5f);
  EXPECT_NEAR(v[2], 6.0f, 1e-5f);
  EXPECT_NEAR(v[3], 0.0f, 1e-5f);
  EXPECT_NEAR(v[4], 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(node.GetRotation()->z, 0.0f);
}

TEST(GrpElement, DeletedElementLeavesTheListsThatObserveIt)
{
  LISTKEEPER pass;
  GRPELEMENT* kept = new GRPELEMENT();
  GRPELEMENT* deleted = new GRPELEMENT();
  for (GRPELEMENT* e : {kept, deleted})
  {
    pass.Subscribe(e);
    pass.list.push_back(e);
  }
  EXPECT_TRUE(GRPELEMENT::IsRegistered(deleted));
  delete deleted;
  EXPECT_FALSE(GRPELEMENT::IsRegistered(deleted));
  ASSERT_EQ(pass.list.size(), 1u);
  EXPECT_EQ(pass.list[0], kept);
  EXPECT_EQ(pass.events, (std::vector<int>{GRPSUBJECT_EVENT_DELETED}));
  pass.Unsubscribe(kept);
  delete kept;
}

TEST(GrpElement, SharedMeshOutlivesItsBorrowerAndIsCopiedWhenTheOwnerGoes)
{
  GRPELEMENT* owner = new GRPELEMENT();
  owner->SetMesh(MakeMesh(3, {0, 1, 2}));
  GRPELEMENT* borrower = new GRPELEMENT();
  borrower->ShareMesh(owner);
  GRPDEFORMER* morph = new GRPDEFORMER(); // a shared mesh keeps its deformers too
  borrower->SetMorphDeformer(morph);
  EXPECT_EQ(borrower->GetMesh(), owner->GetMesh());
  delete borrower; // deletes neither the mesh nor the deformer
  EXPECT_EQ(owner->GetMesh()->GetVertexCount(), 3);
  delete morph;

  borrower = new GRPELEMENT();
  borrower->ShareMesh(owner);
  delete owner; // the borrower takes a copy before the mesh goes
  ASSERT_NE(borrower->GetMesh(), nullptr);
  EXPECT_FALSE(borrower->IsMeshShared());
  EXPECT_EQ(borrower->GetMesh()->GetVertexCount(), 3);
  EXPECT_FLOAT_EQ(borrower->GetMesh()->GetVertexData()[2 * GRPMESH_VERTEX_FLOATS + 2], 6.0f);
  delete borrower;
}

// An element sharing from a sharer shares from the owner: whichever of the
// three goes first, the others keep a mesh they can read.
TEST(GrpElement, SharingFromASharerSurvivesEveryOrderOfDeletion)
{
  int order[3] = {0, 1, 2};
  do
  {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    GRPELEMENT* elements[3] = {new GRPELEMENT(), new GRPELEMENT(), new GRPELEMENT()};
    elements[0]->SetMesh(MakeMesh(3, {0, 1, 2}));
    ASSERT_TRUE(elements[1]->ShareMesh(elements[0]));
    ASSERT_TRUE(elements[2]->ShareMesh(elements[1]));
    EXPECT_EQ(elements[2]->MeshOwner(), elements[0]);
    EXPECT_EQ(elements[2]->GetMesh(), elements[0]->GetMesh());
    // The owner does not share its own mesh from a sharer.
    EXPECT_FALSE(elements[0]->ShareMesh(elements[2]));
    EXPECT_FALSE(elements[0]->IsMeshShared());
    for (int step = 0; step < 3; step++)
    {
      delete elements[order[step]];
      elements[order[step]] = nullptr;
      for (GRPELEMENT* left : elements)
      {
        if (!left)
          continue;
        ASSERT_NE(left->GetMesh(), nullptr);
        EXPECT_EQ(left->GetMesh()->GetVertexCount(), 3);
        EXPECT_FLOAT_EQ(left->GetMesh()->GetVertexData()[2 * GRPMESH_VERTEX_FLOATS + 2], 6.0f);
      }
    }
  } while (std::next_permutation(order, order + 3));
}

// An owner whose mesh others share and which then takes another mesh (by
// sharing or setting one) leaves its own to its sharers: in every order of
// deletion afterwards each element left reads the mesh it had.
TEST(GrpElement, AnOwnerMovingOnLeavesItsMeshToItsSharers)
{
  const char* ways[] = {"ShareMesh", "SetMesh"};
  for (int way = 0; way < 2; way++)
  {
    int order[4] = {0, 1, 2, 3};
    do
    {
      SCOPED_TRACE(std::string(ways[way]) + " " + std::to_string(order[0]) + std::to_string(order[1]) +
                   std::to_string(order[2]) + std::to_string(order[3]));
      // 0 owns a 3-vertex mesh shared by 1 and (through 1) by 2; 3 owns a
      // 4-vertex mesh.
      const uint32_t meshesBefore = GRPMESH::GetLiveCount();
      GRPELEMENT* elements[4] = {new GRPELEMENT(), new GRPELEMENT(), new GRPELEMENT(), new GRPELEMENT()};
      elements[0]->SetMesh(MakeMesh(3, {0, 1, 2}));
      elements[3]->SetMesh(MakeMesh(4, {0, 1, 2, 3}));
      ASSERT_TRUE(elements[1]->ShareMesh(elements[0]));
      ASSERT_TRUE(elements[2]->ShareMesh(elements[1]));
      if (way == 0)
        ASSERT_TRUE(elements[0]->ShareMesh(elements[3]));
      else
        elements[0]->SetMesh(MakeMesh(4, {0, 1, 2, 3}));
      EXPECT_EQ(elements[0]->IsMeshShared(), way == 0); // a mesh set is its own
      const int32_t expected[4] = {4, 3, 3, 4};
      for (int step = 0; step < 4; step++)
      {
        for (int i = 0; i < 4; i++)
        {
          if (!elements[i])
            continue;
          ASSERT_NE(elements[i]->GetMesh(), nullptr) << i;
          EXPECT_EQ(elements[i]->GetMesh()->GetVertexCount(), expected[i]) << i;
          EXPECT_FLOAT_EQ(elements[i]->GetMesh()->GetVertexData()[2 * GRPMESH_VERTEX_FLOATS + 2], 6.0f) << i;
        }
        delete elements[order[step]];
        elements[order[step]] = nullptr;
      }
      EXPECT_EQ(GRPMESH::GetLiveCount(), meshesBefore); // each mesh deleted once
    } while (std::next_permutation(order, order + 4));
  }
}

// An owner shared by many elements at once, some of which go and come
// again, hung on a node it leaves meanwhile: whether the owner goes first or
// last, every element left reads the mesh and every mesh is deleted once.
TEST(GrpElement, ManySharersComeAndGoAroundOneOwner)
{
  for (bool ownerFirst : {true, false})
  {
    SCOPED_TRACE(ownerFirst ? "owner first" : "owner last");
    const uint32_t meshesBefore = GRPMESH::GetLiveCount();
    GRPNODE node;
    GRPELEMENT* owner = new GRPELEMENT();
    owner->SetMesh(MakeMesh(3, {0, 1, 2}));
    owner->AttachTo(&node);
    std::vector<GRPELEMENT*> sharers(60, nullptr);
    for (GRPELEMENT*& sharer : sharers)
    {
      sharer = new GRPELEMENT();
      ASSERT_TRUE(sharer->ShareMesh(owner));
    }
    for (size_t i = 0; i < sharers.size(); i += 2)
      delete sharers[i];
    owner->Detach();
    for (size_t i = 0; i < sharers.size(); i += 2)
    {
      sharers[i] = new GRPELEMENT();
      ASSERT_TRUE(sharers[i]->ShareMesh(owner));
    }
    GRPMESH* mesh = owner->GetMesh();
    // The owner gone, one sharer inherits the mesh and the others share it.
    if (ownerFirst)
      delete owner;
    size_t owners = 0;
    for (GRPELEMENT* sharer : sharers)
    {
      EXPECT_EQ(sharer->GetMesh(), mesh);
      owners += !sharer->IsMeshShared();
    }
    EXPECT_EQ(owners, ownerFirst ? 1u : 0u);
    for (GRPELEMENT* sharer : sharers)
    {
      ASSERT_NE(sharer->GetMesh(), nullptr);
      EXPECT_EQ(sharer->GetMesh()->GetVertexCount(), 3);
      EXPECT_FLOAT_EQ(sharer->GetMesh()->GetVertexData()[2 * GRPMESH_VERTEX_FLOATS + 2], 6.0f);
      delete sharer;
    }
    if (!ownerFirst)
    {
      EXPECT_EQ(owner->GetMesh()->GetVertexCount(), 3);
      delete owner;
    }
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshesBefore);
  }
}

// The owner of a mesh many elements share, and watched by a list after
// them, goes first, then the sharers in the order they shared, in the
// reverse order or shuffled: the list hears it go, after each deletion
// every sharer left reads the mesh, exactly one of them owns it, and the
// mesh is deleted once, with the last.
TEST(GrpElement, AMeshHandedOnReachesEverySharerInEveryOrder)
{
  const char* orders[] = {"shared", "reverse", "shuffled"};
  for (int way = 0; way < 3; way++)
  {
    SCOPED_TRACE(orders[way]);
    const uint32_t meshesBefore = GRPMESH::GetLiveCount();
    GRPELEMENT* owner = new GRPELEMENT();
    owner->SetMesh(MakeMesh(3, {0, 1, 2}));
    GRPMESH* mesh = owner->GetMesh();
    std::vector<GRPELEMENT*> sharers(150, nullptr);
    for (GRPELEMENT*& sharer : sharers)
    {
      sharer = new GRPELEMENT();
      ASSERT_TRUE(sharer->ShareMesh(owner));
    }
    LISTKEEPER watcher;
    watcher.Subscribe(owner);
    watcher.list.push_back(owner);
    if (way == 1)
      std::reverse(sharers.begin(), sharers.end());
    if (way == 2)
      for (size_t i = 0; i < sharers.size(); i++)
        std::swap(sharers[i], sharers[(i * 37 + 11) % sharers.size()]);
    delete owner;
    EXPECT_TRUE(watcher.list.empty());
    while (!sharers.empty())
    {
      size_t owners = 0;
      for (GRPELEMENT* left : sharers)
      {
        ASSERT_EQ(left->GetMesh(), mesh);
        owners += !left->IsMeshShared();
      }
      EXPECT_EQ(owners, 1u);
      EXPECT_EQ(mesh->GetVertexData()[2 * GRPMESH_VERTEX_FLOATS + 2], 6.0f);
      delete sharers.front();
      sharers.erase(sharers.begin());
    }
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshesBefore);
  }
}

TEST(GrpElement, RegistryIsSafeFromTwoThreads)
{
  uint32_t before = GRPELEMENT::GetRegisteredCount();
  auto churn = [] {
    for (int i = 0; i < 2000; i++)
      delete new GRPELEMENT();
  };
  std::thread a(churn), b(churn);
  a.join();
  b.join();
  EXPECT_EQ(GRPELEMENT::GetRegisteredCount(), before);
}

// A sharer given a mesh of its own stops sharing and owns it: every mesh is
// deleted once whatever follows (the count of live meshes comes back), and
// the owner's next mesh leaves the former sharer's alone.
TEST(GrpElement, ASharerGivenAMeshOwnsIt)
{
  enum WAY
  {
    OWNER_FIRST,
    SHARER_FIRST,
    THEN_MERGE,
    BORROWED_THEN_SET,
    END_OF_A_CHAIN,
    SHARED_TWICE,
    OWNER_MOVES_ON
  };
  const char* names[] = {"owner first", "sharer first", "then merge", "borrowed then set", "end of a chain",
                         "shared twice", "owner moves on"};
  for (int way = OWNER_FIRST; way <= OWNER_MOVES_ON; way++)
  {
    SCOPED_TRACE(names[way]);
    const uint32_t meshesBefore = GRPMESH::GetLiveCount();
    GRPMESH* lent = MakeMesh(3, {0, 1, 2});
    GRPELEMENT* elements[3] = {new GRPELEMENT(), new GRPELEMENT(), new GRPELEMENT()};
    GRPELEMENT* owner = elements[0];
    GRPELEMENT* sharer = way == END_OF_A_CHAIN ? elements[2] : elements[1];
    owner->SetMesh(MakeMesh(3, {0, 1, 2}));
    if (way == BORROWED_THEN_SET)
      sharer->SetMeshBorrowed(lent);
    else
    {
      ASSERT_TRUE(elements[1]->ShareMesh(owner));
    }
    if (way == END_OF_A_CHAIN)
    {
      ASSERT_TRUE(elements[2]->ShareMesh(elements[1]));
    }
    if (way == SHARED_TWICE)
    {
      ASSERT_TRUE(elements[1]->ShareMesh(owner));
    }
    sharer->SetMesh(MakeMesh(4, {0, 1, 2, 3}));
    EXPECT_FALSE(sharer->IsMeshShared());
    if (way == THEN_MERGE)
    {
      GRPMESH* other = MakeMesh(2, {0, 1});
      ASSERT_TRUE(sharer->MergeMesh(other));
      delete other;
    }
    if (way == OWNER_MOVES_ON)
      owner->SetMesh(MakeMesh(5, {0, 1, 2, 3, 4}));
    ASSERT_NE(sharer->GetMesh(), nullptr);
    EXPECT_EQ(sharer->GetMesh()->GetVertexCount(), way == THEN_MERGE ? 6 : 4);
    const int order[2][3] = {{0, 1, 2}, {2, 1, 0}};
    for (int i : order[way == SHARER_FIRST])
      delete elements[i];
    delete lent;
    EXPECT_EQ(GRPMESH::GetLiveCount(), meshesBefore);
  }
}
