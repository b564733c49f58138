// Skins, clusters, blend-shape channels, bind poses and animation read by
// the FBX model reader, over small files written here and the generated
// skinned strip of tools/fbx/fbxmodelscene.py.
#include <gtest/gtest.h>

#include <cstring> // memcpy
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "tests/import/fbxmodeltext.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

using FBXMODELTEXT::LOAD;
using FBXMODELTEXT::Scene;

namespace
{
// A triangle model with its geometry, and two bones.
const std::string SKINNED = "  Geometry: 200, \"Geometry::Tri\", \"Mesh\" {\n"
                            "    Vertices: *9 {\n      a: 0,0,0,1,0,0,0,1,0\n    }\n"
                            "    PolygonVertexIndex: *3 {\n      a: 0,1,-3\n    }\n  }\n"
                            "  Model: 100, \"Model::Tri\", \"Mesh\" {\n  }\n"
                            "  Model: 300, \"Model::Hips\", \"LimbNode\" {\n  }\n"
                            "  Model: 301, \"Model::Arm\", \"LimbNode\" {\n  }\n";
// A "C" line names the child first and its parent second, with 0 as the scene root: geometry 200
// hangs under model 100, and the Arm 301 under the Hips 300. Tests append their own links to this
// text.
const std::string SKINNEDLINKS = "  C: \"OO\",100,0\n  C: \"OO\",200,100\n  C: \"OO\",300,0\n  C: \"OO\",301,300\n";

// A matrix body of count numbers: a translation by (x, y, z) when whole.
std::string Matrix(const char* key, int count, float x, float y, float z)
{
  // The translation sits in elements 12 to 14, the places ExpectTranslation reads. A count of 15
  // therefore still writes x, y and z and lacks just the closing 1, while a count of 5 ends long
  // before them.
  const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  std::string text = "    " + std::string(key) + " *" + std::to_string(count) + " {\n      a: ";
  // The count goes into the "*count" header as given, but the loop stops at 16 because values
  // holds no more. The ternary puts commas between numbers and none before the first.
  for (int k = 0; k < count && k < 16; k++)
    text += (k ? "," : "") + std::to_string(values[k]);
  return text + "\n    }\n";
}

// The id also forms the name, so 401 becomes "SubDeformer::C401". The body must end with a
// newline, since the closing brace is appended straight after it.
std::string Cluster(int64_t id, const std::string& body)
{
  return "  Deformer: " + std::to_string(id) + ", \"SubDeformer::C" + std::to_string(id) +
         "\", \"Cluster\" {\n    Version: 100\n" + body + "  }\n";
}

// Passing 0, 0, 0 checks for an identity matrix, as the two diagonal elements must be 1 in either
// case. The remaining elements are not compared. EXPECT rather than ASSERT lets one call report
// each element that differs, with what telling the matrices apart.
void ExpectTranslation(const GRPMATRIX& m, float x, float y, float z, const std::string& what)
{
  EXPECT_FLOAT_EQ(m.m[12], x) << what;
  EXPECT_FLOAT_EQ(m.m[13], y) << what;
  EXPECT_FLOAT_EQ(m.m[14], z) << what;
  EXPECT_FLOAT_EQ(m.m[0], 1.0f) << what;
  EXPECT_FLOAT_EQ(m.m[15], 1.0f) << what;
}

// The lines the reader wrote (short matrices: one a load).
int ReaderLines(const LOGCAPTURE& log)
{
  int lines = 0;
  // rfind with position 0 can match just at the start of the source, so it works as a prefix test.
  // The comparison adds 1 for a match and 0 otherwise.
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    lines += line.source.rfind("GRPMODELFBX", 0) == 0;
  return lines;
}

// The cast gives null when the object has no control or one of another type. The object itself
// must not be null.
GRPANIMATION::CONTROL* ControlOf(GRPOBJECT* object)
{
  return dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
}

// An animation of the node 100's rotation: stack 800 (one frame to one
// second), layer 801, curve node 802 ("R"), curves 803-805 (d|X, d|Y, d|Z).
const std::string ANIMATION =
    "  AnimationStack: 800, \"AnimStack::Take\", \"\" {\n    Properties70:  {\n"
    "      P: \"LocalStart\", \"KTime\", \"Time\", \"\",1924423250\n"
    "      P: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n    }\n  }\n"
    "  AnimationLayer: 801, \"AnimLayer::Base\", \"\" {\n  }\n"
    "  AnimationCurveNode: 802, \"AnimCurveNode::R\", \"\" {\n    Properties70:  {\n"
    "      P: \"d|X\", \"Number\", \"\", \"A\",1\n      P: \"d|Y\", \"Number\", \"\", \"A\",2\n"
    "      P: \"d|Z\", \"Number\", \"\", \"A\",3\n    }\n  }\n"
    "  AnimationCurve: 803, \"AnimCurve::\", \"\" {\n    KeyTime: *2 {\n      a: 0,46186158000\n    }\n"
    "    KeyValueFloat: *2 {\n      a: 0,90\n    }\n    KeyAttrFlags: *1 {\n      a: 24840\n    }\n"
    "    KeyAttrDataFloat: *4 {\n      a: 0,0,218434821,0\n    }\n    KeyAttrRefCount: *1 {\n      a: 2\n    }\n  }\n"
    "  AnimationCurve: 804, \"AnimCurve::\", \"\" {\n    KeyTime: *1 {\n      a: 0\n    }\n"
    "    KeyValueFloat: *1 {\n      a: 5\n    }\n  }\n"
    "  AnimationCurve: 805, \"AnimCurve::\", \"\" {\n    KeyTime: *1 {\n      a: 0\n    }\n"
    "    KeyValueFloat: *1 {\n      a: 6\n    }\n  }\n";
// "OO" links put the layer under the stack and the curve node under the layer. "OP" links carry a
// property name as well: node 802 drives "Lcl Rotation" of model 100, and the three curves feed
// the components of node 802. The layer is tied to its stack first here;
// CurveNodesBeforeTheirStackAreKept swaps those two lines.
const std::string ANIMATIONLINKS = "  C: \"OO\",801,800\n  C: \"OO\",802,801\n  C: \"OP\",802,100, \"Lcl Rotation\"\n"
                                   "  C: \"OP\",803,802, \"d|X\"\n  C: \"OP\",804,802, \"d|Y\"\n"
                                   "  C: \"OP\",805,802, \"d|Z\"\n";
} // namespace

// The skin hangs under the geometry, the clusters under the skin, and a bone under its cluster, so
// the links run from limb up to mesh. The test walks the same chain downwards from the element.
TEST(GRPMODELFBXDEFORMERS, ClusterWeightsAndMatrices)
{
  IMPORTFOLDER folder;
  // Cluster 401: weights 0.5, 0, 1 keep two pairs; cluster 402 has short
  // matrices, which stay identity with one log line.
  LOGCAPTURE log;
  // The log capture above has to exist before this load, because the reader's line about short
  // matrices is counted at the end.
  LOAD load(Scene(SKINNED + "  Deformer: 400, \"Deformer::Skin\", \"Skin\" {\n  }\n" +
                      Cluster(401, "    Indexes: *3 {\n      a: 0,1,2\n    }\n"
                                   "    Weights: *3 {\n      a: 0.5,0,1\n    }\n" +
                                       Matrix("Transform:", 16, 1, 2, 3) + Matrix("TransformLink:", 16, 4, 5, 6)) +
                      Cluster(402, "    Indexes: *1 {\n      a: 1\n    }\n    Weights: *1 {\n      a: 1\n    }\n" +
                                       Matrix("Transform:", 5, 1, 2, 3) + Matrix("TransformLink:", 15, 4, 5, 6)),
                  SKINNEDLINKS + "  C: \"OO\",400,200\n  C: \"OO\",401,400\n  C: \"OO\",402,400\n"
                                 "  C: \"OO\",300,401\n  C: \"OO\",301,402\n"));
  ASSERT_NE(load.result, nullptr);
  ASSERT_EQ(load.object->GetElements()->size, 1u);
  // The element hands out its skin under a more general type. A missing skin and one of another
  // class both end as null here and stop the test before the pointer is used.
  auto* skin = dynamic_cast<GRPSKIN*>(load.object->GetElements()->data[0]->GetSkin());
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(*skin->GetName() == u"Deformer::Skin");
  EXPECT_EQ(skin->GetID(), 400);
  ASSERT_EQ(skin->GetClusters()->size, 2u);
  // Clusters are expected in the order of their link lines, 401 before 402.
  GRPSKIN::CLUSTER* first = skin->GetClusters()->data[0];
  KMAP<uint32_t, double>* weights = first->GetWeights();
  // The keys are point indices, not running positions: leaving out point 1 with its weight 0 gives
  // the pairs 0 to 0.5 and 2 to 1.0, so the second pair has key 2.
  ASSERT_EQ(weights->keys.size, 2u);
  EXPECT_EQ(weights->keys.data[0], 0u);
  EXPECT_EQ(weights->values.data[0], 0.5);
  EXPECT_EQ(weights->keys.data[1], 2u);
  EXPECT_EQ(weights->values.data[1], 1.0);
  // This matrix is kept as written, unlike the link matrix below. For a pure translation the
  // inverse is the negated offset, so (4, 5, 6) becomes (-4, -5, -6).
  ExpectTranslation(*first->GetTransformMatrix(), 1, 2, 3, "transform");
  // The link matrix is kept inverted.
  ExpectTranslation(*first->GetTransformLinkMatrix(), -4, -5, -6, "inverted link");
  ASSERT_EQ(first->GetLimbs()->size, 1u);
  // Pointers are compared: the cluster must refer to the very node the object owns under that
  // name, not to a copy of it.
  EXPECT_EQ(first->GetLimbs()->data[0], load.object->GetNode(u"Model::Hips"));

  GRPSKIN::CLUSTER* second = skin->GetClusters()->data[1];
  EXPECT_EQ(second->GetLimbs()->data[0], load.object->GetNode(u"Model::Arm"));
  ExpectTranslation(*second->GetTransformMatrix(), 0, 0, 0, "short transform");
  // The 15 numbers of this matrix already contain 4, 5, 6, so a reader that copied a partial
  // matrix would be caught here. Zero also shows that inverting leaves the identity as it is.
  ExpectTranslation(*second->GetTransformLinkMatrix(), 0, 0, 0, "short link");
  // Cluster 402 has two short matrices, yet the load reports them with a single line.
  EXPECT_EQ(ReaderLines(log), 1);
}

// The pose names its members by id through "Node" and needs no link line of its own. Its entries
// come in the order 301, 100, 300, mixing two bones with the mesh model, and the last has 3 of 16
// matrix numbers.
TEST(GRPMODELFBXDEFORMERS, BindPoseEntriesBindLimbsOrNodes)
{
  IMPORTFOLDER folder;
  LOGCAPTURE log;
  LOAD load(Scene(SKINNED + "  Pose: 900, \"Pose::BIND_POSES\", \"BindPose\" {\n    Type: \"BindPose\"\n"
                            "    NbPoseNodes: 3\n"
                            "    PoseNode:  {\n      Node: 301\n  " +
                      Matrix("Matrix:", 16, 0, 1, 0) + "    }\n    PoseNode:  {\n      Node: 100\n  " +
                      Matrix("Matrix:", 16, 2, 0, 0) + "    }\n    PoseNode:  {\n      Node: 300\n  " +
                      Matrix("Matrix:", 3, 7, 7, 7) + "    }\n  }\n",
                  SKINNEDLINKS));
  ASSERT_NE(load.result, nullptr);
  GRPSKIN::POSE* pose = nullptr;
  // The pose list is searched by type, and the loop ends at the first entry that is a
  // GRPSKIN::POSE.
  for (uint32_t k = 0; k < load.object->GetPoses()->size && !pose; k++)
    pose = dynamic_cast<GRPSKIN::POSE*>(load.object->GetPoses()->data[k]);
  ASSERT_NE(pose, nullptr);
  ASSERT_EQ(pose->GetNodes()->size, 3u);
  // The expected z is 0 in all rows. Hips expects zeros although its text says 7, because its
  // short matrix falls back to the identity.
  const struct
  {
    int64_t id;
    const char16_t* node;
    float x, y;
  } rows[] = {{301, u"Model::Arm", 0, 1}, {100, u"Model::Tri", 2, 0}, {300, u"Model::Hips", 0, 0}};
  for (const auto& row : rows)
  {
    // Entries are found by their key, the file id, so the test does not depend on the order in
    // which the pose stores them. An id without an entry leaves this null and fails with the id
    // printed.
    GRPSKIN::POSE::NODE* entry = nullptr;
    for (uint32_t k = 0; k < pose->GetNodes()->size; k++)
      if (pose->GetNodes()->data[k]->GetKey() == row.id)
        entry = pose->GetNodes()->data[k];
    ASSERT_NE(entry, nullptr) << row.id;
    EXPECT_EQ(entry->GetNode(), load.object->GetNode(row.node)) << row.id;
    ExpectTranslation(*entry->GetMatrix(), row.x, row.y, 0, "pose entry " + std::to_string(row.id));
  }
  // A "LimbNode" model has to become a GRPSKIN::LIMB, while GetNode still finds it by name like
  // other nodes.
  EXPECT_NE(dynamic_cast<GRPSKIN::LIMB*>(load.object->GetNode(u"Model::Arm")), nullptr);
  EXPECT_EQ(ReaderLines(log), 1);
}

// Both lookups get each name, which also shows that they keep apart: plain property names give
// component 0, and "d|" names give channel 0. A name neither of them knows, such as "Roll" or
// "d|W", gives 0 from both. The animation tests use these codes again: property type 2 for a
// rotation, and keys 2 to 4 for its X, Y and Z curves.
TEST(GRPMODELFBXDEFORMERS, ChannelCodesOfPropertyNames)
{
  const struct
  {
    const char* name;
    int32_t channel;
    int32_t component;
  } rows[] = {
      {"Lcl Translation", 1, 0}, {"Lcl Rotation", 2, 0},      {"Lcl Scaling", 3, 0},        {"Visibility", 4, 0},
      {"Color", 5, 0},           {"DeformPercent", 21, 0},    {"value", 22, 0},             {"Roll", 0, 0},
      {"d|Visibility", 0, 1},    {"d|X", 0, 2},               {"d|Z", 0, 4},                {"d|DeformPercent", 0, 8},
      {"d|value", 0, 9},         {"d|B", 0, 17},              {"d|FieldOfViewY", 0, 20},    {"d|W", 0, 0},
  };
  for (const auto& row : rows)
  {
    EXPECT_EQ(GRPMODELFBX::GetPropertyChannel(row.name), row.channel) << row.name;
    EXPECT_EQ(GRPMODELFBX::GetComponent(row.name), row.component) << row.name;
  }
}

TEST(GRPMODELFBXDEFORMERS, AnimationStackLayerCurveNodeAndCurves)
{
  IMPORTFOLDER folder;
  // Two loads fill this one object, so the test creates it itself, keeps it beyond both LOAD
  // scopes and deletes it at the end.
  GRPOBJECT* object = new GRPOBJECT();
  {
    // The inner scope ends the load before the checks below. The result must be the object passed
    // in, not a new one.
    LOAD load(Scene(SKINNED + ANIMATION, SKINNEDLINKS + ANIMATIONLINKS), u"take.fbx", object);
    ASSERT_EQ(load.result, object);
  }
  GRPANIMATION::CONTROL* control = ControlOf(object);
  ASSERT_NE(control, nullptr);
  GRPANIMATION::STACK* stack = control->GetStack(0);
  ASSERT_NE(stack, nullptr);
  // The stack takes the name of the loaded file, not "AnimStack::Take" from the text.
  EXPECT_TRUE(*stack->GetName() == u"take.fbx");
  // Local start and stop stay in the file's time units. One second is 46186158000 units, so
  // 1924423250 is 1/24 of a second.
  EXPECT_EQ(stack->GetLocalStart(), 1924423250);
  EXPECT_EQ(stack->GetLocalStop(), 46186158000);
  // Stop is in frames at 30 per second once the load ends.
  EXPECT_EQ(stack->GetStop(), 30);
  ASSERT_EQ(stack->GetLayers()->size, 1u);
  GRPANIMATION::LAYER* layer = stack->GetLayers()->data[0];
  // The layer's stop stays in file units, unlike the stack's, which is in frames.
  EXPECT_EQ(layer->GetStop(), 46186158000);
  ASSERT_EQ(layer->GetNodes()->size, 1u);
  GRPANIMATION::NODE* node = layer->GetNodes()->data[0];
  EXPECT_EQ(node->GetPropertyType(), 2);
  EXPECT_EQ(node->GetTarget(), object->GetNode(u"Model::Tri"));
  EXPECT_EQ(node->GetTargetID(), 100);
  EXPECT_TRUE(*node->GetTargetName() == u"Model::Tri");
  // Defaults are keyed by component code: "d|X" is 2, "d|Y" is 3 and "d|Z" is 4, so Get(4) returns
  // the third value of the node, 3.
  KMAP<uint32_t, float>* defaults = node->GetDefaultValues();
  ASSERT_EQ(defaults->keys.size, 3u);
  EXPECT_EQ(defaults->Get(2), 1.0f);
  EXPECT_EQ(defaults->Get(4), 3.0f);
  KMAP<uint32_t, GRPANIMATION::CURVE*>* curves = node->GetCurves();
  ASSERT_EQ(curves->keys.size, 3u);
  GRPANIMATION::CURVE* x = curves->Get(2);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->keyTimes.size, 2u);
  // The file gives a single flags entry with a reference count of 2, so this one value serves both
  // keys.
  EXPECT_EQ(x->keyAttributeFlags.data[0], 24840);
  // The data words are the bits of floats; the cubic key got its segment.
  uint32_t bits = 218434821;
  float packed;
  // Copying the bytes reinterprets the integer as a float. A numeric conversion would give about
  // 218 million instead, which is not what the curve must hold.
  memcpy(&packed, &bits, sizeof packed);
  EXPECT_EQ(x->keyAttributeData.data[2], packed);
  EXPECT_EQ(x->GetSegmentCount(), 1);
  // The curve values 5 and 6 differ from the node's defaults 2 and 3 for the same components, so a
  // mix-up of the two would show.
  EXPECT_EQ(curves->Get(3)->keyValues.data[0], 5.0);
  EXPECT_EQ(curves->Get(4)->keyValues.data[0], 6.0);
  // The layer lists the curves as well, in addition to the node's own map.
  EXPECT_EQ(layer->GetCurves()->size, 3u);

  // A second animation file with the stack number -1 is a second stack
  // under key 1; the first stays as it was.
  {
    LOAD again(Scene(SKINNED + ANIMATION, SKINNEDLINKS + ANIMATIONLINKS), u"again.fbx", object);
    ASSERT_EQ(again.result, object);
  }
  // The second file uses the same ids 800 to 805 as the first. The unchanged pointer and counts
  // show that its layer, node and curves were not attached to the earlier stack.
  EXPECT_EQ(control->GetStack(0), stack);
  EXPECT_EQ(stack->GetLayers()->size, 1u);
  EXPECT_EQ(layer->GetNodes()->size, 1u);
  ASSERT_NE(control->GetStack(1), nullptr);
  EXPECT_TRUE(*control->GetStack(1)->GetName() == u"again.fbx");
  delete object;
}

// The links are spelled out instead of taken from ANIMATIONLINKS so that 802 to 801 can stand
// before 801 to 800.
TEST(GRPMODELFBXDEFORMERS, CurveNodesBeforeTheirStackAreKept)
{
  IMPORTFOLDER folder;
  // The curve node is linked to its layer before the layer to its stack:
  // the order of the lines carries no meaning, the node and its three
  // curves play.
  LOAD load(Scene(SKINNED + ANIMATION, SKINNEDLINKS +
                                           "  C: \"OO\",802,801\n  C: \"OO\",801,800\n"
                                           "  C: \"OP\",802,100, \"Lcl Rotation\"\n  C: \"OP\",803,802, \"d|X\"\n"
                                           "  C: \"OP\",804,802, \"d|Y\"\n  C: \"OP\",805,802, \"d|Z\"\n"));
  ASSERT_NE(load.result, nullptr);
  GRPANIMATION::STACK* stack = ControlOf(load.object)->GetStack(0);
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->GetLayers()->size, 1u);
  // The counts equal those of the file with its links in top-down order: one node and three
  // curves.
  EXPECT_EQ(stack->GetLayers()->data[0]->GetNodes()->size, 1u);
  EXPECT_EQ(stack->GetLayers()->data[0]->GetCurves()->size, 3u);
}

TEST(GRPMODELFBXDEFORMERS, GeneratedSkinnedStripThroughTheFrontEnd)
{
  IMPORTFOLDER folder;
  // The front end is to find the reader through the "fbx" registration, so this must come before
  // the first Load. The last line of the test sets the entry back to null, so that tests run later
  // do not inherit it.
  GRPMODEL::RegisterReader("fbx", GRPMODELFBX::Make);
  for (const char16_t* file : {u"skinned-textured.fbx", u"skinned-textured-split.fbx"})
  {
    GRPMODEL front;
    GRPOBJECT* object = front.Load(file, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetElements()->size, 1u);
    GRPELEMENT* body = object->GetElements()->data[0];
    auto* skin = dynamic_cast<GRPSKIN*>(body->GetSkin());
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusters()->size, 2u);
    EXPECT_EQ(skin->GetClusters()->data[1]->GetLimbs()->data[0], object->GetNode(u"Model::Arm"));
    // The pose is reached through the skin here, not through the object's pose list.
    ASSERT_NE(skin->GetPose(), nullptr);
    EXPECT_EQ(skin->GetPose()->GetNodes()->size, 3u);
    // The material comes from the element's node, not from the element itself.
    GRPMATERIAL* material = body->GetNode()->GetMaterial();
    ASSERT_NE(material, nullptr);
    GRPTEXTURE* texture = material->GetLayer(0);
    ASSERT_NE(texture, nullptr);
    // 4 x 8 pixels, the lower half red and the upper half blue.
    ASSERT_EQ(texture->GetFrameCount(), 1);
    EXPECT_EQ(texture->GetWidth(), 4.0f);
    EXPECT_EQ(texture->GetHeight(), 8.0f);
    const uint8_t* pixels = texture->GetFramePixels(0);
    int bytes = texture->GetBytesPerPixel();
    // Row 0 is the bottom of the picture, so the last of the 8 rows begins after 7 rows of 4
    // pixels. With 4 bytes a pixel, for example, that is byte 112.
    const uint8_t* top = pixels + 7 * 4 * bytes;
    // Byte 0 of a pixel is red and byte 2 is blue: the bottom row must be 255 and 0, the top row 0
    // and 255.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);
    GRPANIMATION::CONTROL* control = ControlOf(object);
    ASSERT_TRUE(control && control->GetStack(0));
    GRPNODE* arm = object->GetNode(u"Model::Arm");
    // Frame 30 is one second, where the arm has turned by 90; frame 15 is halfway, at 45. Going to
    // the later frame first also shows that the pose is worked out afresh when time steps back.
    control->StopAllAtFrame(30);
    EXPECT_NEAR(arm->GetRotation()->z, 90.0f, 0.01f);
    control->StopAllAtFrame(15);
    EXPECT_NEAR(arm->GetRotation()->z, 45.0f, 0.01f);
    // The loaded object belongs to the caller, so each round frees its own.
    delete object;
  }
  GRPMODEL::RegisterReader("fbx", nullptr);
}

// Shape 210 hangs under channel 411, the channel under blend shape 410, and that under geometry
// 200. Curve node 812 targets the channel and has a curve; curve node 814 targets material 500 and
// has none.
TEST(GRPMODELFBXDEFORMERS, BlendShapeChannelDrivenByItsCurve)
{
  IMPORTFOLDER folder;
  // A blend shape on the triangle: channel "Smile" moves point 2 up by 1;
  // its "DeformPercent" runs from 0 to 100 in one second. The material's
  // diffuse colour is animated too.
  LOAD load(Scene(SKINNED + "  Deformer: 410, \"Deformer::Morph\", \"BlendShape\" {\n  }\n"
                            "  Deformer: 411, \"SubDeformer::Smile\", \"BlendShapeChannel\" {\n"
                            "    DeformPercent: 0\n  }\n"
                            "  Geometry: 210, \"Geometry::Smile\", \"Shape\" {\n"
                            "    Indexes: *1 {\n      a: 2\n    }\n    Vertices: *3 {\n      a: 0,1,0\n    }\n  }\n"
                            "  Material: 500, \"Material::Glow\", \"\" {\n  }\n"
                            "  AnimationStack: 800, \"AnimStack::Take\", \"\" {\n    Properties70:  {\n"
                            "      P: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n    }\n  }\n"
                            "  AnimationLayer: 801, \"AnimLayer::Base\", \"\" {\n  }\n"
                            "  AnimationCurveNode: 812, \"AnimCurveNode::DeformPercent\", \"\" {\n"
                            "    Properties70:  {\n      P: \"d|DeformPercent\", \"Number\", \"\", \"A\",0\n    }\n  }\n"
                            "  AnimationCurve: 813, \"AnimCurve::\", \"\" {\n    KeyTime: *2 {\n      a: 0,46186158000\n"
                            "    }\n    KeyValueFloat: *2 {\n      a: 0,100\n    }\n    KeyAttrFlags: *1 {\n"
                            "      a: 4\n    }\n    KeyAttrRefCount: *1 {\n      a: 2\n    }\n  }\n"
                            "  AnimationCurveNode: 814, \"AnimCurveNode::DiffuseColor\", \"\" {\n  }\n",
                  SKINNEDLINKS + "  C: \"OO\",500,100\n  C: \"OO\",410,200\n  C: \"OO\",411,410\n  C: \"OO\",210,411\n"
                                 "  C: \"OO\",801,800\n  C: \"OO\",812,801\n  C: \"OO\",814,801\n"
                                 "  C: \"OP\",812,411, \"DeformPercent\"\n  C: \"OP\",813,812, \"d|DeformPercent\"\n"
                                 "  C: \"OP\",814,500, \"DiffuseColor\"\n"));
  ASSERT_NE(load.result, nullptr);
  GRPELEMENT* element = load.object->GetElements()->data[0];
  auto* morph = dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer());
  ASSERT_NE(morph, nullptr);
  EXPECT_TRUE(*morph->GetName() == u"Deformer::Morph");
  EXPECT_EQ(morph->GetID(), 410);
  EXPECT_TRUE(morph->IsSetUp());
  ASSERT_EQ(morph->GetSubDeformers()->values.size, 1u);
  GRPSUBDEFORMER* smile = morph->GetSubDeformers()->values.data[0];
  EXPECT_TRUE(*smile->GetName() == u"SubDeformer::Smile");
  // The channel points back to the deformer that holds it, so the link must work in both
  // directions.
  EXPECT_EQ(smile->GetDeformer(), morph);
  ASSERT_NE(smile->GetShape(), nullptr);
  EXPECT_TRUE(*smile->GetShape()->GetName() == u"Geometry::Smile");
  // The shape's offsets went into the mesh read for the deformer's element:
  // the corner of point 2 moves up by 1 with channel 0.
  GRPMESH* mesh = element->GetMesh();
  // The index list 0, 1, -3 closes the triangle with -3, which stands for point 2, so the third
  // vertex is the corner to check. The count must hold before the code steps to that vertex.
  ASSERT_EQ(mesh->GetVertexCount(), 3);
  // A vertex takes 58 floats, so the third starts at float 116. Its floats 22 and 23 are the x and
  // y offsets of channel 0, here 0 and 1.
  const float* corner = mesh->GetVertexData() + 2 * 58;
  EXPECT_EQ(corner[22], 0.0f);
  EXPECT_EQ(corner[23], 1.0f);
  // Point 0 is not in the shape's index list, so its y offset stays 0.
  EXPECT_EQ(mesh->GetVertexData()[23], 0.0f);

  GRPANIMATION::LAYER* layer = ControlOf(load.object)->GetStack(0)->GetLayers()->data[0];
  // The nodes follow the order of their links to the layer, 812 then 814. Node 814 is kept
  // although it has no curve.
  ASSERT_EQ(layer->GetNodes()->size, 2u);
  GRPANIMATION::NODE* percent = layer->GetNodes()->data[0];
  EXPECT_EQ(percent->GetTarget(), smile);
  EXPECT_EQ(percent->GetPropertyType(), 21);
  // Key 8 is the component code of "d|DeformPercent", while 21 above is the channel code of the
  // property it drives.
  EXPECT_NE(percent->GetCurves()->Get(8), nullptr);
  GRPANIMATION::NODE* glow = layer->GetNodes()->data[1];
  // The material is looked up in the shared library rather than in the object, and the curve node
  // must target that same instance. "DiffuseColor" gets code 5, the same as "Color".
  EXPECT_EQ(glow->GetTarget(), GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"Material::Glow"));
  EXPECT_EQ(glow->GetPropertyType(), 5);
  // Frame 15 is half a second, halfway from 0 to 100. The weight is in percent, so 50 is expected,
  // not 0.5.
  ControlOf(load.object)->StopAllAtFrame(15);
  EXPECT_NEAR(smile->GetWeight(), 50.0f, 0.01f);
}

TEST(GRPMODELFBXDEFORMERS, EveryPrefixOfTheSkinnedTexturedStrip)
{
  // Truncations cut pictures, clusters, poses and curves anywhere: nothing
  // crashes, reads past the text or leaks (ASan), each in a buffer of its
  // own size.
  std::ifstream file(std::string(MOPRA_TEST_DATA) + "/skinned-textured-split.fbx", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that could not be opened gives an empty text, and the loop below would then pass after
  // one empty load. This check stops that.
  ASSERT_GT(text.size(), 1000u);
  // The bounds include both ends, the empty text and the whole file. The file is loaded once more
  // than it has bytes, so a larger test file makes this test much slower.
  for (size_t size = 0; size <= text.size(); size++)
  {
    std::vector<char> bytes(text.begin(), text.begin() + (std::ptrdiff_t)size);
    LOGCAPTURE log;
    LOAD load(std::string(bytes.data(), bytes.size()));
    // A cut file may be refused or read in part; both outcomes are accepted, but a result must be
    // the load's own object.
    EXPECT_TRUE(load.result == nullptr || load.result == load.object);
    // The material library is shared by all loads, so it is dropped after each round; otherwise
    // materials from one prefix would still be there for the next.
    GRPMATERIALLIBRARY::DelInstance();
  }
}
