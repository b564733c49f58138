// FBX skins, bind poses and animation: curves, clusters, bone places, a
// skinned vertex posed by its animation, and model descriptions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entity/mopraanimation.h"
#include "entity/mopracamera.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/moprafbxcurve.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "tests/support/logcapture.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fbxposes.h"
#include "tests/support/testfolder.h"

using MOPRA::FBX::CURVE;

namespace
{
using MODELFILES::ReadFixture;
using MODELFILES::WriteResource;

const int F = MOPRA::MESH::VERTEX_FLOATS;
const int64_t SECOND = 46186158000;



std::string Replace(std::string text, const std::string& from, const std::string& to)
{
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

//--- curves

CURVE TwoKeys(int32_t flags, std::vector<double> data = {})
{
  CURVE curve;
  curve.times = {0, SECOND};
  curve.values = {0, 1};
  curve.attributeFlags = {flags};
  curve.attributeData = std::move(data);
  curve.referenceCounts = {2};
  return curve;
}

TEST(FbxCurve, CubicAutomaticTangentsGiveThirdPoints)
{
  CURVE curve = TwoKeys(CURVE::CUBIC | CURVE::TANGENT_AUTO);
  curve.PrepareSegments();
  ASSERT_EQ(curve.beziers.size(), 1u);
  // Two keys: each automatic slope is the line's (1 per second), the
  // handles a third of the way.
  const float expected[8] = {0, 0, 10.0f, 1.0f / 3, 20.0f, 2.0f / 3, 30, 1};
  for (int i = 0; i < 8; i++)
    EXPECT_NEAR(curve.beziers[0][i], expected[i], 1e-3) << i;
  MOPRA::ANIMATION::CURVE played;
  curve.CopyKeys(&played);
  EXPECT_EQ(played.GetKeys()->Get(0).mode, MOPRA::ANIMATION::KEY::BEZIER);
  played.Evaluate(SECOND / 2);
  EXPECT_NEAR(played.GetValue(), 0.5f, 1e-4);
}

TEST(FbxCurve, SegmentsFromKeyAttributes)
{
  // Linear from 2 at tick 0 to 4 at tick 1000: slope 0.002 per tick.
  CURVE linear;
  linear.times = {0, 1000};
  linear.values = {2, 4};
  linear.attributeFlags = {CURVE::LINEAR};
  linear.referenceCounts = {2};
  linear.PrepareSegments();
  ASSERT_EQ(linear.slopes.size(), 1u);
  EXPECT_DOUBLE_EQ(linear.slopes[0], 0.002);

  // User tangents: slope bits 1.0f on the right, weights 0.5 / 0.25 with
  // both weight flags; without the next-left flag that side weighs 1/3.
  const int32_t user = CURVE::CUBIC | CURVE::TANGENT_USER | CURVE::WEIGHTED_RIGHT;
  for (int32_t nextLeft : {0x2000000, 0})
  {
    CURVE weighted = TwoKeys(user | nextLeft, {1065353216, 0, (2500 << 16) | 5000, 0});
    weighted.PrepareSegments();
    ASSERT_EQ(weighted.beziers.size(), 1u);
    EXPECT_NEAR(weighted.beziers[0][2], 15.0f, 1e-3);
    EXPECT_NEAR(weighted.beziers[0][3], 0.5f, 1e-5);
    EXPECT_NEAR(weighted.beziers[0][4], nextLeft ? 22.5f : 20.0f, 1e-3);
  }

  // Cubic without a known tangent takes automatic ones, counted.
  CURVE untold = TwoKeys(CURVE::CUBIC);
  untold.PrepareSegments();
  EXPECT_EQ(untold.segmentTypes.size(), 1u);
  ASSERT_EQ(untold.beziers.size(), 1u);
  EXPECT_NEAR(untold.beziers[0][2], 10.0f, 1e-3);
  EXPECT_EQ(untold.automaticInstead, 1u);
}

// The records copied into a curve are the Bezier segments the preparation
// keeps, whether it kept them or only counted them, each listed under its
// segment's number (none for the other segments): runs of cubic, linear
// and constant keys, and a cubic key without a tangent (automatic ones).
TEST(FbxCurve, CopiedRecordsAreThePreparedBezierSegments)
{
  struct
  {
    const char* what;
    size_t records;
    std::vector<int32_t> flags, counts;
    std::vector<bool> listed; // per segment: a record
  } cases[] = {
      {"cubic only", 5, {CURVE::CUBIC | CURVE::TANGENT_AUTO}, {6}, {1, 1, 1, 1, 1}},
      {"cubic, linear, constant, user", 3, {0x6108, 0x6104, 0x6102, 0x1000408}, {2, 1, 1, 2}, {1, 1, 0, 0, 1}},
      {"a cubic key without a tangent", 3, {0x6108, 0x6104, CURVE::CUBIC}, {2, 2, 2}, {1, 1, 0, 0, 1}},
  };
  for (const auto& c : cases)
  {
    CURVE kept;
    kept.times = {0, SECOND, 2 * SECOND, 3 * SECOND, 5 * SECOND, 6 * SECOND};
    kept.values = {0, 1, 3, 2, 2, 7};
    kept.attributeFlags = c.flags;
    kept.attributeData.assign(4 * c.flags.size(), 0);
    kept.attributeData[4 * (c.flags.size() - 1) + 2] = (2500 << 16) | 5000;
    kept.referenceCounts = c.counts;
    CURVE counted = kept;
    kept.PrepareSegments();
    counted.PrepareSegments(false);
    EXPECT_TRUE(counted.beziers.empty()) << c.what;
    EXPECT_EQ(counted.segmentTypes, kept.segmentTypes) << c.what;
    ASSERT_EQ(kept.beziers.size(), c.records) << c.what;
    for (CURVE* record : {&kept, &counted})
    {
      MOPRA::ANIMATION::CURVE played;
      record->CopyKeys(&played);
      ASSERT_EQ(played.GetBeziers()->size, c.listed.size()) << c.what;
      for (size_t segment = 0, b = 0; segment < c.listed.size(); segment++)
      {
        MOPRA::ANIMATION::BEZIER* record = played.GetBeziers()->data[segment];
        ASSERT_EQ(record != nullptr, c.listed[segment]) << c.what << segment;
        for (int p = 0; record && p < 4; p++)
        {
          EXPECT_EQ(record->points[p].x, kept.beziers[b][2 * p]) << c.what << segment;
          EXPECT_EQ(record->points[p].y, kept.beziers[b][2 * p + 1]) << c.what << segment;
        }
        b += record != nullptr;
      }
    }
  }
}

TEST(FbxCurve, KeyAttributesStayInsideTheirArrays)
{
  struct
  {
    const char* what;
    std::vector<int32_t> counts;
    std::vector<int32_t> flags;
    size_t key;
    int32_t expectedFlags;
    size_t expectedData;
  } cases[] = {
    {"no counts", {}, {4}, 0, 0, 0},
    {"first count 0", {0, 3}, {4, 8}, 1, 0, 0},
    {"second attribute", {2, 3}, {4, 8}, 3, 8, 4},
    {"past the counts", {1, 1}, {4, 8}, 9, 8, 4},
    {"fewer flags than counts", {1, 1, 1}, {4}, 2, 4, 0},
    {"negative count", {-5, 2}, {4, 8}, 1, 4, 0},
    {"no flags", {2}, {}, 0, 0, 0},
  };
  for (auto& c : cases)
  {
    CURVE curve;
    curve.referenceCounts = c.counts;
    curve.attributeFlags = c.flags;
    int32_t flags = -1;
    size_t data = 99;
    curve.GetKeyAttribute(c.key, &flags, &data);
    EXPECT_EQ(flags, c.expectedFlags) << c.what;
    EXPECT_EQ(data, c.expectedData) << c.what;
    // A walk over ascending keys finds what each key finds on its own.
    CURVE::ATTRIBUTEWALK walk;
    for (size_t key = 0; key < 12; key++)
    {
      int32_t alone = -1, walked = -1;
      size_t aloneData = 99, walkedData = 99;
      curve.GetKeyAttribute(key, &alone, &aloneData);
      curve.WalkKeyAttribute(key, &walk, &walked, &walkedData);
      EXPECT_EQ(walked, alone) << c.what << " key " << key;
      EXPECT_EQ(walkedData, aloneData) << c.what << " key " << key;
    }
  }
  // Data past the array reads 0; mismatched key arrays use the shorter.
  CURVE curve = TwoKeys(CURVE::CUBIC | CURVE::TANGENT_USER | CURVE::WEIGHTED_RIGHT, {});
  curve.values.push_back(7);
  curve.PrepareSegments();
  EXPECT_EQ(curve.beziers.size(), 1u);
}

//--- whole files

class FbxSkin : public ::testing::Test
{
protected:
  void TearDown() override
  {
    MODELFILES::DeleteLoaded();
  }
  TESTFOLDER folder;
};

MOPRA::OBJECT* LoadText(const std::string& text, const std::string& name = "skinned.fbx")
{
  WriteResource(name, text);
  return MOPRA::MODEL::LoadModel(name, 0);
}

// Corner records of the part's mesh at a position.
std::vector<const float*> CornersAt(MOPRA::ENTITY* part, float x, float y)
{
  std::vector<const float*> found;
  const float* v = part->GetMesh()->GetVertices();
  for (int32_t i = 0; v && i < part->GetMesh()->GetVertexCount(); i++)
    if (v[i * F] == x && v[i * F + 1] == y)
      found.push_back(v + i * F);
  return found;
}

struct POINT3
{
  float x, y, z;
};

// The record's position through its bones' palette matrices.
POINT3 SkinnedPoint(const MOPRA::SKIN* skin, const float* record)
{
  GRPVECTOR p = FBXPOSES::EntitySkinned(skin, record);
  return {p.x, p.y, p.z};
}

// The animation 0 of the object shown at that fraction of its length.
void Pose(MOPRA::OBJECT* object, float fraction)
{
  MOPRA::ANIMATION::PLAYER* player = object->GetPlayer();
  player->SetState(0, MOPRA::ANIMATION::PLAYER::PAUSED);
  player->SetProgress(0, fraction);
  object->Update();
  object->GetParts()->Get(0)->GetSkin()->UpdatePalette();
}

TEST_F(FbxSkin, SkinnedModelLoadsWithBonesWeightsAndAnimation)
{
  MOPRA::OBJECT* object = LoadText(ReadFixture("skinned.fbx"));
  ASSERT_TRUE(object);
  ASSERT_EQ(object->GetParts()->GetSize(), 1u);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  MOPRA::SKIN* skin = part->GetSkin();
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->GetEntity(), part);
  EXPECT_EQ(skin->GetObject(), object);
  ASSERT_EQ(skin->GetBones().size(), 2u);
  EXPECT_EQ(skin->GetBones()[0].name, "Model::Hips");
  EXPECT_EQ(skin->GetBones()[1].name, "Model::Arm");
  EXPECT_EQ(skin->GetBones()[1].node, object->FindNode("Model::Arm"));
  EXPECT_EQ(skin->GetBones()[1].bindMatrix.m[13], 1.0f);
  EXPECT_EQ(skin->GetBones()[1].transform.m[13], -1.0f);
  // Control point 4 (1, 2, 0) follows "Arm" only.
  std::vector<const float*> corners = CornersAt(part, 1, 2);
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_EQ(corners[0][14], 1.0f);
  EXPECT_EQ(corners[0][18], 1.0f);
  EXPECT_EQ(corners[0][19], 0.0f);

  MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetName(), "skinned.fbx");
  MOPRA::ANIMATION::CLIP* clip = set->GetAnimation(0);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->GetStart(), 0);
  EXPECT_EQ(clip->GetEnd(), SECOND);
  ASSERT_EQ(clip->GetChannels()->GetSize(), 1u);
  MOPRA::ANIMATION::CHANNEL* channel = clip->GetChannels()->Get(0);
  EXPECT_EQ(channel->GetType(), MOPRA::ANIMATION::CHANNEL::ROTATION);
  EXPECT_EQ(channel->GetTargetName(), "Model::Arm");
  EXPECT_EQ(channel->GetTargetIndex(), object->FindNodeIndex("Model::Arm"));
  EXPECT_EQ(object->GetPlayer()->GetState(0), MOPRA::ANIMATION::PLAYER::PLAYING);
}

TEST_F(FbxSkin, AnimationMovesASkinnedVertexToItsPlace)
{
  MOPRA::OBJECT* object = LoadText(ReadFixture("skinned.fbx"));
  ASSERT_TRUE(object);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  const float* tip = CornersAt(part, 1, 2).at(0);
  const float* base = CornersAt(part, 1, 0).at(0);
  // "Arm" turns about z by 90 degrees x fraction about (0, 1, 0); the root
  // turns the scene by -90 degrees about x: (x, y, z) -> (x, z, -y).
  struct
  {
    float fraction;
    POINT3 tip;
  } cases[] = {
    {0.0f, {1, 0, -2}},
    {0.5f, {0, 0, -(1 + std::sqrt(2.0f))}},
    {1.0f, {-1, 0, -2}},
  };
  for (auto& c : cases)
  {
    Pose(object, c.fraction);
    POINT3 p = SkinnedPoint(part->GetSkin(), tip);
    EXPECT_NEAR(p.x, c.tip.x, 1e-4) << c.fraction;
    EXPECT_NEAR(p.y, c.tip.y, 1e-4) << c.fraction;
    EXPECT_NEAR(p.z, c.tip.z, 1e-4) << c.fraction;
    POINT3 b = SkinnedPoint(part->GetSkin(), base);
    EXPECT_NEAR(b.x, 1, 1e-5);
    EXPECT_NEAR(b.z, 0, 1e-5);
  }
}

TEST_F(FbxSkin, ABoneTheBindPoseLacksKeepsItsCluster)
{
  // "Hips" has no bind-pose entry: its cluster still gives bone 0, with its
  // TransformLink as bind matrix, and keeps its influences.
  std::string text = ReadFixture("skinned.fbx");
  size_t first = text.find("\t\tPoseNode:");
  text.erase(first, text.find("\t\tPoseNode:", first + 1) - first);
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  const std::vector<MOPRA::SKIN::BONE>& bones = part->GetSkin()->GetBones();
  ASSERT_EQ(bones.size(), 2u);
  EXPECT_EQ(bones[0].name, "Model::Hips");
  EXPECT_EQ(bones[1].name, "Model::Arm");
  for (int k = 0; k < 16; k++)
    EXPECT_EQ(bones[0].bindMatrix.m[k], bones[0].linkTransform.m[k]) << k;
  const float* tip = CornersAt(part, 1, 2).at(0);
  EXPECT_EQ(tip[14], 1.0f);
  EXPECT_EQ(tip[18], 1.0f);
  const float* base = CornersAt(part, 1, 0).at(0);
  EXPECT_EQ(base[14], 0.0f);
  EXPECT_GT(base[18], 0.0f);
}

// A cluster linked to its skin again, after another, is still one bone in
// its first place, its weights counted once.
TEST_F(FbxSkin, AClusterLinkedTwiceIsOneBone)
{
  std::string text = ReadFixture("skinned.fbx");
  text.insert(text.rfind("}\nTakes"), "\tC: \"OO\",1006,1005\n\tC: \"OO\",1007,1005\n");
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  MOPRA::ENTITY* part = object->GetParts()->Get(0);
  std::vector<std::string> names;
  for (const MOPRA::SKIN::BONE& bone : part->GetSkin()->GetBones())
    names.push_back(bone.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Model::Hips", "Model::Arm"}));
  // Control point 4 (1, 2, 0) follows "Arm" (bone 1) alone: its bones and
  // weights.
  const float* tip = CornersAt(part, 1, 2).at(0);
  EXPECT_EQ(std::vector<float>(tip + 14, tip + 22), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(FbxSkin, FiveInfluencesKeepTheFourLargestScaledToOne)
{
  std::string text = ReadFixture("skinned.fbx");
  // Four more clusters of "Arm" and "Hips" naming control point 4.
  std::string extra, links;
  for (int i = 0; i < 4; i++)
  {
    std::string id = std::to_string(5000 + i);
    extra += "\tDeformer: " + id + ", \"SubDeformer::X\", \"Cluster\" {\n\t\tIndexes: *1 {\n\t\t\ta: 4\n\t\t}\n"
             "\t\tWeights: *1 {\n\t\t\ta: 0." + std::to_string(i + 1) + "\n\t\t}\n\t}\n";
    links += "\tC: \"OO\"," + id + ",1005\n\tC: \"OO\"," + (i % 2 ? "1001" : "1002") + "," + id + "\n";
  }
  text = Replace(text, "\tPose: ", extra + "\tPose: ");
  text.insert(text.rfind("}\nTakes"), links);
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  const float* tip = CornersAt(object->GetParts()->Get(0), 1, 2).at(0);
  // 1.0 from "Arm", then 0.1 to 0.4: 0.1 is dropped, the rest sum 1.9.
  const float weights[4] = {1.0f, 0.2f, 0.3f, 0.4f};
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(tip[18 + i], weights[i] / 1.9f) << i;
}

// The layers of a take join one animation in the take's order; a layer's
// channel on a property no layer before it drives has nothing to blend
// with.
TEST_F(FbxSkin, LayersOfTheTakeJoinOneAnimation)
{
  std::string text = ReadFixture("skinned.fbx");
  text = Replace(text, "\tAnimationCurveNode: 1011",
                 "\tAnimationLayer: 1099, \"AnimLayer::Second\", \"\" {\n\t}\n"
                 "\tAnimationCurveNode: 1098, \"AnimCurveNode::T\", \"\" {\n\t\tProperties70:  {\n"
                 "\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",7\n\t\t}\n\t}\n\tAnimationCurveNode: 1011");
  // Both layers belong to the file's one take.
  text.insert(text.rfind("}\nTakes"),
              "\tC: \"OO\",1099,1009\n\tC: \"OO\",1098,1099\n\tC: \"OP\",1098,1001, \"Lcl Translation\"\n");
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  MOPRA::ANIMATION::CLIP* clip = object->GetPlayer()->GetAnimations()->GetAnimation(0);
  ASSERT_EQ(clip->GetChannels()->GetSize(), 2u);
  EXPECT_EQ(clip->GetChannels()->Get(0)->GetType(), MOPRA::ANIMATION::CHANNEL::ROTATION);
  EXPECT_EQ(clip->GetChannels()->Get(1)->GetType(), MOPRA::ANIMATION::CHANNEL::TRANSLATION);
  EXPECT_EQ(clip->GetChannels()->Get(1)->GetDefaults()[0], 7.0);
  EXPECT_EQ(clip->GetChannels()->Get(1)->GetBelow(), nullptr);
}

TEST_F(FbxSkin, AnimationFilesAddTheirIdOnly)
{
  MOPRA::OBJECT* object = LoadText(ReadFixture("skinned.fbx"));
  ASSERT_TRUE(object);
  WriteResource("other.fbx", Replace(ReadFixture("skinned.fbx"), "a: 0,90", "a: 0,-90"));
  ASSERT_EQ(MOPRA::MODEL::LoadFBX(object, "other.fbx", 2, 3), object);
  ASSERT_EQ(MOPRA::MODEL::LoadFBX(object, "other.fbx", 2, -1), object);
  MOPRA::ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
  EXPECT_EQ(set->GetAnimationCount(), 3u);
  EXPECT_TRUE(set->GetAnimation(0) && set->GetAnimation(3) && set->GetAnimation(4));
  // Mode 2 builds no nodes or parts.
  EXPECT_EQ(object->GetParts()->GetSize(), 1u);
  EXPECT_EQ(MOPRA::MODEL::LoadFBX(object, "missing.fbx", 2, 7), nullptr);
  EXPECT_EQ(MOPRA::MODEL::LoadFile(object, "other.obj", 7, 2), nullptr);
  EXPECT_EQ(MOPRA::MODEL::LoadFile(object, "other.FBX", 7, 2), nullptr); // no such file
  EXPECT_EQ(set->GetAnimationCount(), 3u);
}

TEST_F(FbxSkin, ClonesSkinTheirOwnNodes)
{
  WriteResource("skinned.fbx", ReadFixture("skinned.fbx"));
  MOPRA::OBJECT* a = MOPRA::MODEL::Instantiate("skinned.fbx");
  MOPRA::OBJECT* b = MOPRA::MODEL::Instantiate("skinned.fbx");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(MOPRA::MODEL::GetCacheSize(), 1u);
  MOPRA::SKIN* skin = a->GetParts()->Get(0)->GetSkin();
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->GetObject(), a);
  EXPECT_EQ(skin->GetEntity(), a->GetParts()->Get(0));
  EXPECT_EQ(skin->GetBones()[1].node, a->FindNode("Model::Arm"));
  MOPRA::OBJECT* model = MOPRA::MODEL::FindCached("skinned.fbx");
  a->FindNode("Model::Arm")->SetPosition(5, 0, 0);
  a->Update();
  model->Update();
  skin->UpdatePalette();
  model->GetParts()->Get(0)->GetSkin()->UpdatePalette();
  EXPECT_NE(skin->GetPaletteMatrix(1).m[12], model->GetParts()->Get(0)->GetSkin()->GetPaletteMatrix(1).m[12]);
  MOPRA::ENTITY* part = MOPRA::MODEL::InstantiateEntity("skinned.fbx");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetMesh(), model->GetParts()->Get(0)->GetMesh());
  MOPRA::OBJECT* placed = MOPRA::MODEL::InstantiateAt("skinned.fbx", 1, 2, 3);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->GetRootNode()->GetPosition().z, 3.0f);
  EXPECT_EQ(MOPRA::MODEL::Instantiate("absent.fbx"), nullptr);
  for (MOPRA::OBJECT* o : {a, b, placed})
    delete o;
}
} // namespace

namespace
{
// A triangle skinned by `bones` limb nodes, each with a cluster on control
// point 0 and a bind-pose entry.
std::string ManyBones(int bones)
{
  std::string objects = "\tGeometry: 10, \"Geometry::Tri\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n"
                        "\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
                        "\tModel: 11, \"Model::Tri\", \"Mesh\" {\n\t}\n\tDeformer: 12, \"Deformer::S\", \"Skin\" {\n\t}\n";
  std::string pose = "\tPose: 13, \"Pose::P\", \"BindPose\" {\n";
  std::string links = "\tC: \"OO\",11,0\n\tC: \"OO\",10,11\n\tC: \"OO\",12,10\n";
  for (int i = 0; i < bones; i++)
  {
    std::string bone = std::to_string(100 + i), cluster = std::to_string(1000 + i);
    objects += "\tModel: " + bone + ", \"Model::B" + std::to_string(i) + "\", \"LimbNode\" {\n\t}\n";
    objects += "\tDeformer: " + cluster + ", \"SubDeformer::C\", \"Cluster\" {\n\t\tIndexes: *1 {\n\t\t\ta: 0\n\t\t}\n"
               "\t\tWeights: *1 {\n\t\t\ta: 0.25\n\t\t}\n\t}\n";
    pose += "\t\tPoseNode:  {\n\t\t\tNode: " + bone + "\n\t\t}\n";
    links += "\tC: \"OO\"," + bone + ",0\n\tC: \"OO\"," + cluster + ",12\n\tC: \"OO\"," + bone + "," + cluster + "\n";
  }
  return "Objects:  {\n" + objects + pose + "\t}\n}\nConnections:  {\n" + links + "}\n";
}
} // namespace

TEST_F(FbxSkin, SkinsKeepAtMost64Bones)
{
  LOGCAPTURE log;
  MOPRA::OBJECT* object = LoadText(ManyBones(70), "many.fbx");
  ASSERT_TRUE(object);
  MOPRA::SKIN* skin = object->GetParts()->Get(0)->GetSkin();
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->GetBones().size(), 64u);
  EXPECT_EQ(skin->GetBones()[63].name, "Model::B63");
  EXPECT_TRUE(log.Has("\"many.fbx\": skin \"Tri\" keeps 64 of 70 bones"));
  EXPECT_EQ(log.GetLines().size(), 1u);
  // Control point 0: the first four clusters' bones, in order.
  const float* corner = CornersAt(object->GetParts()->Get(0), 0, 0).at(0);
  for (int i = 0; i < 4; i++)
  {
    EXPECT_EQ(corner[14 + i], (float)i);
    EXPECT_FLOAT_EQ(corner[18 + i], 0.25f);
  }
}

// A bone whose node the object lacks leaves its vertices where the bind pose
// put them, however the object's first node moves; one line names it.
TEST_F(FbxSkin, SkinWithoutItsPartOrNodesStaysSafe)
{
  MOPRA::OBJECT* object = LoadText(ReadFixture("skinned.fbx"));
  ASSERT_TRUE(object);
  MOPRA::SKIN skin;
  skin.SetName("no such part");
  MOPRA::SKIN::BONE bone;
  bone.name = "Model::Nobody";
  skin.AddBone(bone);
  LOGCAPTURE log;
  skin.Bind(object);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_NE(log.GetLines()[0].message.find("Model::Nobody"), std::string::npos) << log.GetLines()[0].message;
  EXPECT_EQ(skin.GetEntity(), nullptr);
  EXPECT_EQ(skin.GetBones()[0].node, nullptr);
  EXPECT_EQ(skin.GetBones()[0].nodeIndex, -1);
  EXPECT_EQ(skin.GetBones()[0].name, "Model::Nobody");
  skin.Upload(); // no part: nothing is made current or sent
  object->GetNodes()->Get(0)->SetPosition(4, 0, 0);
  object->Update();
  skin.UpdatePalette();
  for (int k = 0; k < 16; k++)
    EXPECT_FLOAT_EQ(skin.GetPaletteMatrix(0).m[k], GRPMATRIX(1).m[k]) << k;
}

TEST_F(FbxSkin, CamerasHangOnTheirModels)
{
  // Camera attributes: a 4:3 one, one of height 0, and one whose model is
  // never connected.
  auto attribute = [](int id, const char* width, const char* height) {
    return "\tNodeAttribute: " + std::to_string(id) + ", \"NodeAttribute::\", \"Camera\" {\n\t\tProperties70:  {\n"
           "\t\t\tP: \"AspectWidth\", \"double\", \"Number\", \"\"," + width + "\n"
           "\t\t\tP: \"AspectHeight\", \"double\", \"Number\", \"\"," + height + "\n"
           "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n\t\t}\n\t}\n";
  };
  std::string text = "Objects:  {\n" + attribute(20, "640", "480") + attribute(21, "640", "0") + attribute(22, "1", "1") +
                     "\tModel: 30, \"Model::Eye\", \"Camera\" {\n\t}\n\tModel: 31, \"Model::Flat\", \"Camera\" {\n\t}\n"
                     "}\nConnections:  {\n\tC: \"OO\",20,30\n\tC: \"OO\",21,31\n\tC: \"OO\",30,0\n}\n";
  MOPRA::OBJECT* object = LoadText(text, "cameras.fbx");
  ASSERT_TRUE(object);
  ASSERT_EQ(object->GetCameras()->GetSize(), 2u);
  MOPRA::CAMERA* eye = object->GetCameras()->Get(0);
  EXPECT_EQ(eye->GetName(), "Model::Eye");
  EXPECT_FLOAT_EQ(eye->GetZoom(), 40.0f);
  EXPECT_FLOAT_EQ(eye->GetAspect(), 640.0f / 480.0f);
  EXPECT_EQ(eye->GetNode()->GetParent(), object->FindNode("Model::Eye"));
  MOPRA::CAMERA* flat = object->GetCameras()->Get(1);
  EXPECT_EQ(flat->GetName(), "Model::Flat");
  EXPECT_EQ(flat->GetAspect(), MOPRA::CAMERA().GetAspect());
}

TEST_F(FbxSkin, OnlyTheFirstPoseBinds)
{
  // A second Pose with a larger id moves "Arm" elsewhere: it is not read.
  std::string text = ReadFixture("skinned.fbx");
  text = Replace(text, "\tAnimationStack:",
                 "\tPose: 9999, \"Pose::Other\", \"BindPose\" {\n\t\tPoseNode:  {\n\t\t\tNode: 1002\n"
                 "\t\t\tMatrix: *16 {\n\t\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,7,7,7,1\n\t\t\t}\n\t\t}\n\t}\n\tAnimationStack:");
  MOPRA::OBJECT* object = LoadText(text);
  ASSERT_TRUE(object);
  const MOPRA::SKIN::BONE& arm = object->GetParts()->Get(0)->GetSkin()->GetBones()[1];
  EXPECT_EQ(arm.name, "Model::Arm");
  EXPECT_EQ(arm.bindMatrix.m[12], 0.0f);
  EXPECT_EQ(arm.bindMatrix.m[13], 1.0f);
  EXPECT_EQ(arm.poseIndex, 1);
}

TEST_F(FbxSkin, EveryPrefixLoadsOrFailsCleanly)
{
  // Whole models and, into a loaded one, animation files cut anywhere.
  std::string text = ReadFixture("skinned.fbx");
  MOPRA::OBJECT* model = LoadText(text);
  ASSERT_TRUE(model);
  for (size_t n = 0; n <= text.size(); n += 11)
  {
    LOGCAPTURE log;
    WriteResource("prefix.fbx", text.substr(0, n));
    MOPRA::MODEL::LoadModel("prefix.fbx", 0);
    MOPRA::MODEL::LoadFBX(model, "prefix.fbx", 2, 1);
  }
  EXPECT_TRUE(model->GetPlayer()->GetAnimations()->GetAnimation(0));
}
