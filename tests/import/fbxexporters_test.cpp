// Both classic FBX readers over small files written as Maya, 3ds Max and
// MotionBuilder write them: animated and static blend shapes whatever the
// order of the lines, text indented with spaces, one geometry on two
// models, a bone under a Null, curves listed before their layer, keyed
// scales of 0 and below, a comment inside an array, a rotation order out
// of range, a skinning they do not apply, and a skinned quad whose bones
// hang under an RrSs chain, one of them a skeleton root. Each row is a
// node or a control point at a time and where an independent FBX reader or
// the authoring tool puts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "tests/import/fbxanimrule.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxexporterrows.h"
#include "tests/import/fbxposes.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
using FBXEXPORTERROWS::ROW;

const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

// One reader's load of a fixture, and its poses at a time.
struct CLASSIC
{
  GRPOBJECT object;
  GRPOBJECT* result = nullptr;

  CLASSIC(const std::string& reader, const std::string& text)
  {
    result = LoadClassic(reader, text, u"reduced.fbx", &object);
    GRPMATERIALLIBRARY::DelInstance();
  }

  void At(double seconds) { PoseClassic(&object, seconds); }

  // The FBX scene's frame: the object's root node places the model.
  GRPMATRIX Scene() { return ClassicSceneInverse(&object); }

  // The node's (or camera's or light's) world matrix in the scene's frame.
  GRPMATRIX World(const char* name)
  {
    GRPSTRING text(name);
    GRPNODE* node = object.GetNode(text.Get());
    if (!node)
      node = object.GetCamera(text.Get());
    if (!node)
      node = object.GetLight(text.Get());
    GRPMATRIX none;
    none.SetIdentity();
    return node ? Scene() * *node->GetWorldMatrix() : none;
  }

  // Where every element draws the corners at that rest place, in element order.
  std::vector<GRPVECTOR> Drawn(const GRPVECTOR& rest)
  {
    std::vector<GRPVECTOR> found;
    KVECTOR<GRPELEMENT*>* elements = object.GetElements();
    for (uint32_t e = 0; e < elements->size; e++)
    {
      GRPELEMENT* element = elements->data[e];
      GRPMESH* mesh = element->GetMesh();
      if (!mesh || !mesh->GetVertexData() || !element->GetNode())
        continue;
      for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
      {
        const float* record = mesh->GetVertexData() + (size_t)i * GRPMESH_VERTEX_FLOATS;
        if (record[0] != rest.x || record[1] != rest.y || record[2] != rest.z)
          continue;
        found.push_back(Scene().TransformPoint(FBXPOSES::ClassicVertex(element, i)));
        break;
      }
    }
    return found;
  }
};

// The loop file's header (inches) with a loop of count Nulls M0, M1, ...,
// each at y 1 under the one before, the line hanging M0 under the last
// written last.
std::string LoopOf(int count)
{
  std::string text = ImportFixture("fbx-parent-loop-inch.fbx");
  text.erase(text.find("Objects:"));
  std::string objects = "Objects:  {\n", links = "Connections:  {\n";
  for (int k = 0; k < count; k++)
  {
    objects += "\tModel: " + std::to_string(100 + k) + ", \"Model::M" + std::to_string(k) +
               "\", \"Null\" {\n\t\tProperties70:  {\n"
               "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,1,0\n\t\t}\n\t}\n";
    links += "\tC: \"OO\"," + std::to_string(100 + (k + 1) % count) + "," + std::to_string(100 + k) + "\n";
  }
  return text + objects + "}\n" + links + "}\n";
}

} // namespace

TEST(FbxExporters, NodesAndCornersWhereTheFileSaysAtEachTime)
{
  // The skinned quad's bone; its corners are drawn (fbxexporters_gltest.cpp).
  std::vector<ROW> rows = FBXEXPORTERROWS::SharedRows();
  for (const ROW& row : FBXEXPORTERROWS::SkinRows())
    if (row.node)
      rows.push_back(row);
  // A blend shape lifting points 2 and 3 by 1 at a weight animated 0 to 100
  // over a second: in the order Maya writes the lines, geometry first, and
  // on a quad (which GRPFILE3DFBX skips with its line); then at a weight of
  // 50 that nothing animates.
  const char* const animated = "fbx-blendshape-animated-weight.fbx";
  rows.insert(rows.end(),
              {
                  {animated, 0.5, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}},
                  {animated, 0.5, nullptr, {0, 1, 0}, {{0, 1, 0.5f}}},
                  {animated, 0.5, nullptr, {1, 0, 0}, {{1, 0, 0}}},
                  {animated, 1.0, nullptr, {0, 1, 0}, {{0, 1, 1}}},
                  {"fbx-blendshape-animated-weight-geomfirst.fbx", 0.5, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}},
                  {"fbx-blendshape-animated-weight-quads.fbx", 0.5, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}, "GRPMODELFBX"},
                  {"fbx-blendshape-animated-weight-quads.fbx", 0.5, nullptr, {1, 1, 0}, {}, "GRPFILE3DFBX"},
                  {"fbx-blendshape-static-entity.fbx", 0.0, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}},
                  // The same as "Shape:" blocks inside the geometry (FBX 7.1).
                  {"fbx-blendshape-shape-in-geometry.fbx", 0.0, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}},
                  {"fbx-blendshape-shape-in-geometry.fbx", 0.0, nullptr, {1, 0, 0}, {{1, 0, 0}}},
                  // In-between shapes of point 2, (0, 0, 1) full at 50 and
                  // (2, 0, 4) full at 100, at the weights 25, 75 and 100.
                  {"fbx-blendshape-inbetween.fbx", 0.25, nullptr, {1, 1, 0}, {{1, 1, 0.5f}}},
                  {"fbx-blendshape-inbetween.fbx", 0.75, nullptr, {1, 1, 0}, {{2, 1, 2.5f}}},
                  {"fbx-blendshape-inbetween.fbx", 1.0, nullptr, {1, 1, 0}, {{3, 1, 4}}},
                  // In-betweens at negative full weights, the weight keyed
                  // -100 to 100 over a second: the rest shape counts as one
                  // at 0. x 1 whole at -50 and z 2 at 100: the weights -50,
                  // 0, 50 and 100.
                  {"fbx-blendshape-negative-inbetween.fbx", 0.25, nullptr, {1, 1, 0}, {{2, 1, 0}}},
                  {"fbx-blendshape-negative-inbetween.fbx", 0.5, nullptr, {1, 1, 0}, {{1, 1, 0}}},
                  {"fbx-blendshape-negative-inbetween.fbx", 0.75, nullptr, {1, 1, 0}, {{1, 1, 1}}},
                  {"fbx-blendshape-negative-inbetween.fbx", 1.0, nullptr, {1, 1, 0}, {{1, 1, 2}}},
                  // x 2 whole at -50, y 1 at -25, z 2 at 100: the weights
                  // -37.5 (half of x and y), -10 (0.4 of y), 0 and 50.
                  {"fbx-blendshape-negative-inbetweens-three.fbx", 0.3125, nullptr, {1, 1, 0}, {{2, 1.5f, 0}}},
                  {"fbx-blendshape-negative-inbetweens-three.fbx", 0.45, nullptr, {1, 1, 0}, {{1, 1.4f, 0}}},
                  {"fbx-blendshape-negative-inbetweens-three.fbx", 0.5, nullptr, {1, 1, 0}, {{1, 1, 0}}},
                  {"fbx-blendshape-negative-inbetweens-three.fbx", 0.75, nullptr, {1, 1, 0}, {{1, 1, 1}}},
                  // Two channels on point 2 add up: z 2 at the keyed weight,
                  // x 2 at 25 (its shape linked first).
                  {"fbx-blendshape-two-channels.fbx", 0.5, nullptr, {1, 1, 0}, {{1.5f, 1, 1}}},
                  {"fbx-blendshape-two-channels.fbx", 1.0, nullptr, {1, 1, 0}, {{1.5f, 1, 2}}},
                  // FBX 7.1: the geometry's property of the shape's name is
                  // keyed 0 to 100 over 2 s; the shape lifts point 0 by 2.
                  {"fbx-shape71-animated.fbx", 1.0, nullptr, {0, 0, 0}, {{0, 0, 1}}},
                  {"fbx-shape71-animated.fbx", 2.0, nullptr, {0, 0, 0}, {{0, 0, 2}}},
              });
  for (const ROW& row : rows)
    for (const char* reader : READERS)
    {
      if (row.reader && std::string(row.reader) != reader)
        continue;
      std::string what = std::string(reader) + " " + row.file + " at " + std::to_string(row.seconds);
      CLASSIC loaded(reader, ImportFixture(row.file));
      ASSERT_EQ(loaded.result, &loaded.object) << what;
      // A second update after the first: a freed target would be used here.
      loaded.At(0.0);
      loaded.At(row.seconds);
      FBXEXPORTERROWS::ExpectRow(loaded, row, what);
    }
}

// Each camera row through the camera's own view matrix, posed at its time
// (FBXEXPORTERROWS::CameraRows); the root scales the file by 1 / its
// UnitScaleFactor.
TEST(FbxExporters, CameraLooksDownItsNodesX)
{
  for (const FBXEXPORTERROWS::CAMERAROW& row : FBXEXPORTERROWS::CameraRows())
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + row.file + " at " + std::to_string(row.seconds);
      CLASSIC loaded(reader, ImportFixture(row.file));
      ASSERT_EQ(loaded.result, &loaded.object) << what;
      loaded.At(0.0);
      loaded.At(row.seconds);
      GRPCAMERA* camera = nullptr;
      if (row.camera)
        camera = loaded.object.GetCamera(GRPSTRING(row.camera).Get());
      else if (loaded.object.GetCameras()->size == 1)
        camera = loaded.object.GetCameras()->data[0];
      ASSERT_NE(camera, nullptr) << what;
      camera->BuildViewMatrix();
      GRPMATRIX placed = loaded.Scene();
      placed.Inverse();
      FBXEXPORTERROWS::ExpectView(*camera->GetViewMatrix() * placed, row, what, 1.0 / row.unitScaleFactor);
    }
}

// A parent line that would close a loop is refused with one line, and the
// loop hangs under the file's root: the file's loop of two (Moved at y 5),
// and loops of 3 and 100 whose k-th model is then at y k + 1.
TEST(FbxExporters, LinkClosingALoopIsRefusedWithOneLine)
{
  struct CASE
  {
    std::string text;
    const char* refused;
    int count;
  };
  const CASE cases[] = {{ImportFixture("fbx-parent-loop-inch.fbx"), "Model::Moved", 0},
                        {LoopOf(3), "Model::M0", 3},
                        {LoopOf(100), "Model::M0", 100}};
  for (const CASE& c : cases)
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + " " + c.refused + " " + std::to_string(c.count);
      LOGCAPTURE log;
      CLASSIC loaded(reader, c.text);
      ASSERT_EQ(loaded.result, &loaded.object) << what;
      ASSERT_EQ(log.GetLines().size(), 1u) << what;
      EXPECT_EQ(log.GetLines()[0].message, std::string("\"reduced.fbx\": \"") + c.refused + "\" would be its own ancestor")
          << what;
      loaded.At(0.0);
      for (int k = 0; k < c.count; k++)
      {
        const std::string name = "Model::M" + std::to_string(k);
        GRPMATRIX world = loaded.World(name.c_str());
        FBXEXPORTERROWS::ExpectNear(GRPVECTOR(world.m[12], world.m[13], world.m[14]), GRPVECTOR(0, k + 1.0f, 0),
                                    what + " " + name);
      }
    }
}

// Keyed scales of 0 and below are taken as keyed: the node collapses at
// 1/3 s and mirrors before.
TEST(FbxExporters, KeyedScaleIsAFunctionOfTheTimeAlone)
{
  for (const char* reader : READERS)
  {
    CLASSIC loaded(reader, ImportFixture("fbx-eval-history.fbx"));
    ASSERT_EQ(loaded.result, &loaded.object) << reader;
    FBXEXPORTERROWS::ExpectScaleOfTheTimeAlone(loaded, reader);
  }
}

// RotationOrder 1e30 and -1e30: XYZ and one line (the sanitizers
// watch the cast); Lcl Rotation (90, 0, 90) turns x to y, y to z, z to x.
TEST(FbxExporters, RotationOrderOutOfRangeIsXyzWithOneLine)
{
  std::string text = ImportFixture("fbx-rotation-order-huge.fbx");
  for (const char* value : {"1e30", "-1e30"})
    for (const char* reader : READERS)
    {
      std::string what = std::string(reader) + " " + value;
      LOGCAPTURE log;
      CLASSIC loaded(reader, FBXANIMRULE::Replace(text, "\"\",1e30", std::string("\"\",") + value));
      ASSERT_EQ(loaded.result, &loaded.object) << what;
      loaded.At(0.0);
      GRPMATRIX world = loaded.World("Model::N");
      const float* m = world.m;
      FBXEXPORTERROWS::ExpectNear(GRPVECTOR(m[0], m[1], m[2]), GRPVECTOR(0, 1, 0), what + " x");
      FBXEXPORTERROWS::ExpectNear(GRPVECTOR(m[4], m[5], m[6]), GRPVECTOR(0, 0, 1), what + " y");
      FBXEXPORTERROWS::ExpectNear(GRPVECTOR(m[8], m[9], m[10]), GRPVECTOR(1, 0, 0), what + " z");
      ASSERT_EQ(log.GetLines().size(), 1u) << what;
      EXPECT_EQ(log.GetLines()[0].message, "\"reduced.fbx\": unknown rotation order taken as XYZ") << what;
    }
}

// Skinning other than linear is drawn linearly and said in one line.
TEST(FbxExporters, SkinningNotAppliedIsSaidOnce)
{
  std::string text = ImportFixture("fbx-skin-dual-quaternion.fbx");
  const std::string type = "SkinningType: \"DualQuaternion\"";
  const struct
  {
    std::string text;
    const char* line;
  } cases[] = {
      {text, "\"reduced.fbx\": SkinningType DualQuaternion not applied (skinned linearly)"},
      {FBXANIMRULE::Replace(text, type, "SkinningType: \"Blend\"\n\t\tBlendWeights: *3 {\n\t\t\ta: 0.5,0.5,0.5\n\t\t}"),
       "\"reduced.fbx\": SkinningType Blend, BlendWeights not applied (skinned linearly)"},
      {FBXANIMRULE::Replace(text, type, "SkinningType: \"Linear\""), nullptr},
      {FBXANIMRULE::Replace(text, type, "SkinningType: \"Rigid\""), nullptr},
  };
  for (const auto& c : cases)
    for (const char* reader : READERS)
    {
      std::string what = std::string(reader) + " " + (c.line ? c.line : "linear");
      LOGCAPTURE log;
      CLASSIC loaded(reader, c.text);
      ASSERT_EQ(loaded.result, &loaded.object) << what;
      ASSERT_EQ(log.GetLines().size(), c.line ? 1u : 0u) << what;
      if (c.line)
      {
        EXPECT_EQ(log.GetLines()[0].message, c.line) << what;
      }
    }
}

// A second file into the object, as an animation of its own: its curves
// find the nodes the first file made, whatever the order of their lines.
TEST(FbxExporters, SecondFilesCurvesDriveTheFirstFilesNodes)
{
  for (const char* second : {"fbx-connections-curve-before-layer.fbx", "fbx-connections-curve-after-layer.fbx"})
  {
    GRPOBJECT object;
    GRPMODELFBX model;
    model.SetObject(&object);
    ASSERT_EQ(model.LoadText(ImportFixture("fbx-text-indented-with-tabs.fbx"), u"model.fbx", 0), &object);
    std::string text = FBXANIMRULE::Replace(ImportFixture(second), "Model::N", "Model::Tri");
    ASSERT_EQ(model.LoadText(text, u"animation.fbx", 1), &object) << second;
    GRPMATERIALLIBRARY::DelInstance();
    auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object.GetAnimationControl());
    ASSERT_NE(control, nullptr);
    GRPANIMATION::STACK* stack = control->GetStack(1);
    ASSERT_NE(stack, nullptr) << second;
    ASSERT_EQ(stack->GetLayers()->size, 1u) << second;
    stack->GetLayers()->data[0]->SetTime((int64_t)(0.5 * FBXCURVERULE::TICKS_PER_SECOND));
    stack->GetLayers()->data[0]->Update(0);
    ASSERT_EQ(object.GetNodes()->Find(object.GetNode(u"Model::Tri")) >= 0, true);
    EXPECT_NEAR(object.GetNode(u"Model::Tri")->GetPosition()->x, 5.0f, 1e-4) << second;
  }
}
