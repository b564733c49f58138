/*
 * These tests check how deformers fill a mesh's vertex records: morph offsets on one side, bone
 * indices and weights on the other. The helpers build a small mesh whose faces name source vertex
 * numbers, hang a deformer on an element and read the raw floats back by record. One source vertex
 * can feed several records, so expectations are given by record and not by vertex. Where Setup
 * runs on a mesh, the built-in programs are registered and the mesh is set before it. The last
 * tests look only at slot numbers and weights, and need neither an element nor Setup.
 */
#include <memory> // unique_ptr
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "tests/support/logcapture.h"

namespace
{
// One face per index triple; corner k of a face gets the source vertex
// number from the triple.
GRPMESH* MeshOfCorners(const std::vector<int32_t>& corners)
{
  // Record numbers follow the list position, since each face adds three records: {7, 1, 7, 2, 3,
  // 4} puts vertex 7 into records 0 and 2.
  GRPMESH* mesh = new GRPMESH();
  // The sum stays on the left because the size is unsigned: size() - 2 would wrap round for an
  // empty list. An incomplete triple at the end is ignored.
  for (size_t f = 0; f + 2 < corners.size(); f += 3)
  {
    GRPFACE* face = new GRPFACE();
    for (int k = 0; k < 3; k++)
    {
      // The positions are the same for each face; the corner index alone tells the vertices apart.
      face->AddVertex(new GRPPOINT((float)k, 0.0f, 0.0f));
      face->SetCornerIndex(k, corners[f + (size_t)k]);
    }
    mesh->GetFaces()->Add(face);
  }
  // Record reads the arrays made here, so this waits until the faces and their corner indices are
  // in place.
  mesh->BuildVertexArrays();
  return mesh;
}

// Gives the first float of record v, a pointer into the mesh's own array, so it also shows what a
// later Setup writes there.
const float* Record(GRPELEMENT& element, int v)
{
  return element.GetMesh()->GetVertexData() + (size_t)v * GRPMESH_VERTEX_FLOATS;
}

// A morph deformer given to the element.
GRPDEFORMER* MorphOf(GRPELEMENT& element)
{
  GRPDEFORMER* morph = new GRPDEFORMER();
  // The link is made in both directions. Setup needs the one from the deformer to the element and
  // returns false without it.
  morph->SetElement(&element);
  element.SetMorphDeformer(morph);
  return morph;
}

// A shape moving vertex 7 by y.
GRPSUBDEFORMER::SHAPE* ShapeOfVertex7(float y)
{
  GRPSUBDEFORMER::SHAPE* shape = new GRPSUBDEFORMER::SHAPE();
  // The two lists run in parallel: entry i of vertices is the offset for the vertex number in
  // entry i of indices.
  shape->indices.Add(7);
  shape->vertices.Add(new GRPVERTEX(0.0f, y, 0.0f));
  return shape;
}

// The null test keeps an element without a program from being dereferenced.
const char16_t* ProgramName(GRPELEMENT& element)
{
  return element.GetProgram() ? element.GetProgram()->GetName()->Get() : u"";
}
} // namespace

TEST(GrpDeformer, MorphSetupWritesTheOffsetsOfNamedVertices)
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MeshOfCorners({7, 1, 7, 2, 3, 4}));
  GRPDEFORMER* morph = MorphOf(element);
  // Thirteen channels are one more than the twelve slots read back below; the surplus one must not
  // make Setup fail.
  for (int c = 0; c < 13; c++)
  {
    GRPSUBDEFORMER* channel = new GRPSUBDEFORMER();
    channel->SetID(100 + c);
    channel->SetShape(ShapeOfVertex7(1.0f + (float)c));
    morph->AddSubDeformer(channel);
  }
  EXPECT_TRUE(morph->Setup());
  EXPECT_TRUE(morph->IsSetUp());
  // Both records made from vertex 7 get the offsets. A slot takes three floats, so the y of slot 4
  // is at 3 * 4 + 1 = 13 and holds 5.
  for (int v : {0, 2})
    for (int c = 0; c < 12; c++)
      EXPECT_FLOAT_EQ(Record(element, v)[GRPMESH_VERTEX_MORPHTARGETS + 3 * c + 1], 1.0f + (float)c);
  // These records come from vertices 1 to 4, which no shape names, so their offset must be zero
  // and not left over.
  for (int v : {1, 3, 4, 5})
    EXPECT_FLOAT_EQ(Record(element, v)[GRPMESH_VERTEX_MORPHTARGETS + 1], 0.0f) << v;
  EXPECT_TRUE(GRPSTRING(ProgramName(element)) == u"MorphDiffuse");

  GRPDEFORMER lonely;
  EXPECT_FALSE(lonely.Setup()); // no element
}

// A channel of two shapes of vertex 7, y 1 whole at the weight 50 and y 4
// at 100 (added in the other order), beside a channel of one shape, y 9:
// the shapes take slots 0, 1, 2 and their offsets, weighted, add up.
TEST(GrpDeformer, InBetweenShapesAndChannelsAddUp)
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MeshOfCorners({7, 1, 2}));
  GRPDEFORMER* morph = MorphOf(element);
  GRPSUBDEFORMER* inBetween = new GRPSUBDEFORMER();
  inBetween->SetID(1);
  GRPSUBDEFORMER::SHAPE* whole = ShapeOfVertex7(4.0f);
  // The shape with the higher weight is added first on purpose: it still has to land in slot 1, so
  // slots follow the weights and not the order of adding.
  inBetween->AddShape(whole, 100.0f);
  inBetween->AddShape(ShapeOfVertex7(1.0f), 50.0f);
  morph->AddSubDeformer(inBetween);
  GRPSUBDEFORMER* single = new GRPSUBDEFORMER();
  single->SetID(2);
  single->SetShape(ShapeOfVertex7(9.0f));
  // Half weight on the only shape gives 4.5, the constant part of each sum below.
  single->SetWeight(50.0f);
  morph->AddSubDeformer(single);
  EXPECT_TRUE(morph->Setup());
  EXPECT_EQ(morph->GetSlot(whole), 1);
  const float* record = Record(element, 0);
  const float offsets[] = {1, 4, 9};
  for (int slot = 0; slot < 3; slot++)
    EXPECT_FLOAT_EQ(record[GRPMESH_VERTEX_MORPHTARGETS + 3 * slot + 1], offsets[slot]) << slot;
  // In-between weight -> y: 25 -> 0.5, 75 -> 2.5, 100 -> 4; plus 4.5.
  const float cases[][2] = {{25, 0.5f}, {75, 2.5f}, {100, 4}, {0, 0}};
  for (const auto& c : cases)
  {
    // Only the weights change after Setup; the offsets in the record stay. At 75, halfway from 50
    // to 100, the two shapes count half each: 0.5 * 1 + 0.5 * 4 = 2.5, and with the other channel
    // 7.
    inBetween->SetWeight(c[0]);
    float weights[GRPDEFORMER_MAX_CHANNELS];
    morph->GetWeights(weights);
    float y = 0;
    for (int slot = 0; slot < 3; slot++)
      y += weights[slot] * record[GRPMESH_VERTEX_MORPHTARGETS + 3 * slot + 1];
    EXPECT_FLOAT_EQ(y, c[1] + 4.5f) << c[0];
    // The array starts uninitialised, so this also proves that GetWeights writes the slots no
    // shape uses.
    for (uint32_t slot = 3; slot < GRPDEFORMER_MAX_CHANNELS; slot++)
      EXPECT_EQ(weights[slot], 0.0f);
  }
}

TEST(GrpSkin, FourLargestInfluencesInClusterOrder)
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPNODE node;
  // A scale other than 1, so that the check after Setup can tell that Setup resets it.
  node.SetUniformScale(3.0f);
  GRPELEMENT element;
  element.SetNode(&node);
  // Records 0-2 come from vertices 0, 1, 2.
  element.SetMesh(MeshOfCorners({0, 1, 2}));
  GRPSKIN* skin = new GRPSKIN();
  GRPSKIN::LIMB limbs[8];
  // Vertex 0: clusters 2 (0.25), 5 (0.5), 7 (0.25). Vertex 1: six clusters.
  for (int c = 0; c < 8; c++)
  {
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    cluster->AddLimb(&limbs[c]);
    if (c == 2 || c == 7)
      cluster->GetWeights()->Add(0, 0.25);
    if (c == 5)
      cluster->GetWeights()->Add(0, 0.5);
    // Vertex 1 gets 0.1 to 0.6 from clusters 1 to 6. The four largest add up to 1.8, the divisor
    // in the expected weights.
    if (c >= 1 && c <= 6)
      cluster->GetWeights()->Add(1, 0.1 * c);
    skin->AddCluster(cluster);
  }
  element.SetSkin(skin);
  // No SetElement call was made: SetSkin itself sets the link back to the element.
  EXPECT_EQ(skin->GetElement(), &element);
  EXPECT_TRUE(skin->Setup());

  struct CASE
  {
    int record;
    float bones[4], weights[4];
  };
  // Bones are cluster numbers stored as floats, listed by rising number and not by weight. Pairs
  // without an influence are 0, 0, as is all of record 2, whose vertex no cluster names.
  const CASE cases[] = {
    {0, {2, 5, 7, 0}, {0.25f, 0.5f, 0.25f, 0}},
    // Six: the four largest, scaled to sum 1.
    {1, {3, 4, 5, 6}, {0.3f / 1.8f, 0.4f / 1.8f, 0.5f / 1.8f, 0.6f / 1.8f}},
    {2, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const CASE& c : cases)
    for (int k = 0; k < 4; k++)
    {
      EXPECT_FLOAT_EQ(Record(element, c.record)[GRPMESH_VERTEX_BONEINDICES + k], c.bones[k]);
      EXPECT_FLOAT_EQ(Record(element, c.record)[GRPMESH_VERTEX_BONEWEIGHTS + k], c.weights[k]);
    }
  EXPECT_TRUE(GRPSTRING(ProgramName(element)) == u"SkinningDiffuse");
  EXPECT_FLOAT_EQ(node.GetScale()->x, 1.0f);

  GRPMATERIAL material;
  material.AddLayer(GRPMATERIAL_LAYER_DIFFUSE, nullptr);
  node.SetMaterial(&material);
  // The program is chosen again after the material is set. The diffuse layer's presence decides,
  // even with a null second argument.
  skin->SetupElement();
  EXPECT_TRUE(GRPSTRING(ProgramName(element)) == u"Skinning");
}

TEST(GrpSkin, DeletedSkinLeavesItsElement)
{
  GRPELEMENT element;
  GRPSKIN* skin = new GRPSKIN();
  element.SetSkin(skin);
  EXPECT_EQ(element.GetDeformers()->size, 1u);
  // The element outlives its skin here, so the deletion has to clear both the skin pointer and the
  // entry in the deformer list, or the element would keep pointers to freed memory.
  delete skin;
  EXPECT_EQ(element.GetSkin(), nullptr);
  EXPECT_EQ(element.GetDeformers()->size, 0u);
}

TEST(GrpSkin, PoseEntryLetsItsNodeGoWithoutStoppingTheOthers)
{
  GRPSKIN::POSE pose;
  GRPSKIN::POSE::NODE* entry = new GRPSKIN::POSE::NODE();
  pose.AddNode(entry);
  GRPNODE* node = new GRPNODE();
  // The entry starts watching the node before the other observer subscribes, so a mistake in its
  // handling of the deletion could cut the later one off.
  entry->SetNode(node);
  // A later observer of the node still hears it go.
  struct LATE : public GRPOBSERVER
  {
    bool heard = false;
    bool Notify(int event, GRPSUBJECT*) override { return heard = event == GRPSUBJECT_EVENT_DELETED; }
  } late;
  late.Subscribe(node);
  delete node;
  EXPECT_EQ(entry->GetNode(), nullptr);
  EXPECT_TRUE(late.heard);
}

TEST(GrpSkin, BonesPastThePaletteAreLeftOut)
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MeshOfCorners({0, 1, 2}));
  GRPSKIN* skin = new GRPSKIN();
  // 70 clusters: vertex 0 in clusters 63-66, vertex 1 in cluster 69 alone.
  for (int c = 0; c < 70; c++)
  {
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    if (c >= 63 && c <= 66)
      cluster->GetWeights()->Add(0, 0.25);
    if (c == 69)
      cluster->GetWeights()->Add(1, 1.0);
    skin->AddCluster(cluster);
  }
  element.SetSkin(skin);
  // The capture has to exist before Setup runs, or the message would be missed.
  LOGCAPTURE log;
  EXPECT_TRUE(skin->Setup());
  // Bones 0 to 64 fit. Vertex 0 keeps 63 and 64, and its influences from 65 and 66 leave their
  // pairs at zero.
  const float* first = Record(element, 0);
  EXPECT_FLOAT_EQ(first[GRPMESH_VERTEX_BONEINDICES + 0], 63.0f);
  EXPECT_FLOAT_EQ(first[GRPMESH_VERTEX_BONEINDICES + 1], 64.0f);
  for (int k = 2; k < 4; k++)
  {
    EXPECT_FLOAT_EQ(first[GRPMESH_VERTEX_BONEINDICES + k], 0.0f);
    EXPECT_FLOAT_EQ(first[GRPMESH_VERTEX_BONEWEIGHTS + k], 0.0f);
  }
  EXPECT_FLOAT_EQ(Record(element, 1)[GRPMESH_VERTEX_BONEWEIGHTS], 0.0f);
  // Three influences are lost, two of vertex 0 and one of vertex 1, but Setup reports them in a
  // single line.
  size_t lines = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    lines += line.source == "GRPSKIN::Setup";
  EXPECT_EQ(lines, 1u);
}

// A point a cluster lists twice takes the cluster's first weight only, and
// every record of a point gets the point's influences. Records 0-5 come from
// points 5, 2, 5, 9, 2, 0; cluster 66 is past the palette.
TEST(GrpSkin, FirstWeightOfAPointInAClusterCounts)
{
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MeshOfCorners({5, 2, 5, 9, 2, 0}));
  GRPSKIN* skin = new GRPSKIN();
  // Lists for clusters 0 to 2. Point 5 takes 0.25 and 0.5, never the later 0.75 or 0.2. Point 7
  // belongs to no face and must simply be passed over.
  const std::vector<std::vector<std::pair<uint32_t, double>>> weights = {
      {{5, 0.25}, {2, 0.5}, {5, 0.75}, {2, 0.1}},
      {{5, 0.5}, {9, 1.0}, {5, 0.2}},
      {{7, 1.0}, {2, 0.5}},
  };
  // Clusters 3 to 65 stay empty but still count as bones, which pushes the last one past the
  // palette.
  for (int c = 0; c < 67; c++)
  {
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    for (const auto& weight : c < 3 ? weights[(size_t)c] : std::vector<std::pair<uint32_t, double>>())
      cluster->GetWeights()->Add(weight.first, weight.second);
    if (c == 66)
      cluster->GetWeights()->Add(5, 0.5);
    skin->AddCluster(cluster);
  }
  element.SetSkin(skin);
  LOGCAPTURE log;
  EXPECT_TRUE(skin->Setup());
  struct CASE
  {
    int record;
    float bones[2], weights[2];
  };
  // Point 5 keeps 0.25 and 0.5 although they add up to 0.75: weights are not scaled up when an
  // influence is left out.
  const CASE cases[] = {
      {0, {0, 1}, {0.25f, 0.5f}}, {2, {0, 1}, {0.25f, 0.5f}}, {1, {0, 2}, {0.5f, 0.5f}},
      {4, {0, 2}, {0.5f, 0.5f}},  {3, {1, 0}, {1.0f, 0.0f}},  {5, {0, 0}, {0.0f, 0.0f}},
  };
  for (const CASE& c : cases)
    for (int k = 0; k < 4; k++)
    {
      EXPECT_FLOAT_EQ(Record(element, c.record)[GRPMESH_VERTEX_BONEINDICES + k], k < 2 ? c.bones[k] : 0.0f) << c.record;
      EXPECT_FLOAT_EQ(Record(element, c.record)[GRPMESH_VERTEX_BONEWEIGHTS + k], k < 2 ? c.weights[k] : 0.0f)
          << c.record;
    }
  // Records 0 and 2 each lose cluster 66.
  EXPECT_TRUE(log.Has("2 influences of bones past the 65 the programs hold left out (67 clusters)", "GRPSKIN::Setup"));
}

// Slots in channel order: a channel without a shape takes one, a channel
// of two in-between shapes two; a shape past the twelfth slot, or of no
// channel here, has none.
TEST(GrpDeformer, SlotsOfShapesPastTwelveChannels)
{
  GRPDEFORMER morph;
  std::vector<std::vector<GRPSUBDEFORMER::SHAPE*>> shapes;
  // Channel 0 has no shape (slot 0); 1 two shapes (1, 2); 2-9 one each
  // (3-10); 10 two (11, 12); 11-13 one each (13-15).
  for (int c = 0; c < 14; c++)
  {
    GRPSUBDEFORMER* channel = new GRPSUBDEFORMER();
    channel->SetID(300 + c);
    shapes.emplace_back();
    for (int k = 0; k < (c == 0 ? 0 : c == 1 || c == 10 ? 2 : 1); k++)
    {
      shapes.back().push_back(ShapeOfVertex7((float)k));
      channel->AddShape(shapes.back().back(), 50.0f * (float)(k + 1));
    }
    morph.AddSubDeformer(channel);
  }
  // Channel 10 straddles the limit: its first shape gets slot 11, the last one, and its second
  // gets -1.
  const struct
  {
    int channel, shape, slot;
  } cases[] = {{1, 0, 1}, {1, 1, 2}, {2, 0, 3}, {9, 0, 10}, {10, 0, 11}, {10, 1, -1}, {11, 0, -1}, {13, 0, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(morph.GetSlot(shapes[(size_t)c.channel][(size_t)c.shape]), c.slot) << c.channel << " " << c.shape;
  // This shape is given to no channel, so the test has to free it itself.
  std::unique_ptr<GRPSUBDEFORMER::SHAPE> stranger(ShapeOfVertex7(1.0f));
  EXPECT_EQ(morph.GetSlot(stranger.get()), -1);
  EXPECT_EQ(morph.GetSlot(nullptr), -1);
}

TEST(GrpDeformer, ChannelWeightsReachTheirComponents)
{
  GRPDEFORMER morph;
  GRPSUBDEFORMER* channels[13];
  for (int c = 0; c < 13; c++)
  {
    channels[c] = new GRPSUBDEFORMER();
    channels[c]->SetID(200 + c);
    morph.AddSubDeformer(channels[c]);
  }
  channels[5]->SetAnimatedValue(nullptr, 21, 0, 50.0, 0.0);
  channels[12]->SetAnimatedValue(nullptr, 21, 0, 100.0, 0.0);
  // Room for exactly twelve: a weight written for channel 12 would run past the end. Channel 5 at
  // 50 becomes 0.5 in component 5, even without a shape.
  float weights[12];
  morph.GetWeights(weights);
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(weights[i], i == 5 ? 0.5f : 0.0f) << i;
}
