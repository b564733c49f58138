// The scene's debug-object builder: what Build makes by flags, the line
// makers' segments, and the curve plots.

#include <string>

#include <gtest/gtest.h>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdebugger.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/scenetools.h"

using namespace GRPANIMATION;

namespace
{
// A scene with its main pass, an object "thing" (root node "root") with one
// square element on a skin of one bone, a light "lamp" and a camera "eye"
// aimed at a target node.
class DEBUGGER : public ::testing::Test
{
protected:
  void SetUp() override
  {
    scene.Init(GRPSCENE_INIT_MAINPASS);
    debugger = dynamic_cast<GRPDEBUGGER*>(scene.GetDebugger());
    ASSERT_NE(debugger, nullptr);
    thing = new GRPOBJECT();
    GRPNODE* root = thing->CreateNode();
    root->SetName(u"root");
    thing->SetRootNode(root);
    element = thing->CreateElement();
    element->SetMesh(SquareMesh());
    element->SetName(u"square");
    skin = new GRPSKIN();
    skin->SetName(u"skin");
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    bone = new GRPSKIN::LIMB();
    thing->AddNode(bone);
    cluster->AddLimb(bone);
    skin->AddCluster(cluster);
    element->SetSkin(skin);
    scene.AddObject(thing);
    scene.CreateLight()->SetName(u"lamp");
    GRPCAMERA* eye = scene.CreateCamera();
    eye->SetName(u"eye");
    eye->SetTarget(scene.CreateNode(0.0f, 0.0f, -5.0f));
  }

  GRPOBJECT* Find(const std::u16string& name)
  {
    KVECTOR<GRPOBJECT*>* list = scene.GetDebugObjects();
    for (uint32_t i = 0; i < list->size; i++)
      if (list->data[i]->GetName()->Get() == name)
        return list->data[i];
    return nullptr;
  }

  static int32_t Vertices(GRPELEMENT* lines) { return lines->GetMesh()->GetVertexCount(); }

  GRPSCENE scene;
  GRPDEBUGGER* debugger = nullptr;
  GRPOBJECT* thing = nullptr;
  GRPELEMENT* element = nullptr;
  GRPSKIN* skin = nullptr;
  GRPSKIN::LIMB* bone = nullptr;
};
} // namespace

TEST_F(DEBUGGER, BuildMakesTheObjectsItsFlagsAskFor)
{
  const struct
  {
    uint32_t flag;
    const char16_t* name;
    const char16_t* program;
    int32_t vertices; // of the first element
  } cases[] = {
    {0x02, u"Debug Object::BoundingBox::root", u"Basic", 24},
    {0x10, u"Debug Object::Skin::skin", u"Pink", 2},
    {0x20, u"Debug Object::NormalViewer::root", u"Basic", 8},
    {0x08, u"Debug Object::LightLocator::lamp", u"Yellow", 24},
    {0x04, u"Debug Object::Camera::eye", u"Blue", 24},
    {0x04, u"Debug Object::Camera::Target::eye", u"Blue", 24},
    {0x80, u"DebugObject::Locator::root", u"Green", 6},
  };
  const uint32_t nodes = scene.GetNodes()->size;
  const uint32_t cameras = scene.GetCameras()->size; // all aimed
  uint32_t made = debugger->Build(0xBE);
  // One each, two for every aimed camera, and one locator per node.
  EXPECT_EQ(made, 4u + 2u * cameras + nodes);
  EXPECT_EQ(scene.GetDebugObjects()->size, made);
  for (const auto& c : cases)
  {
    GRPOBJECT* object = Find(c.name);
    ASSERT_NE(object, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    GRPELEMENT* first = object->GetElements()->data[0];
    EXPECT_EQ(first->GetProgram(), GRPSHADERLIBRARY::GetProgram(c.program));
    EXPECT_EQ(Vertices(first), c.vertices);
    EXPECT_FALSE(first->IsVisible());
  }
  EXPECT_TRUE(element->IsVisible());
  // The skin's bone line hangs on the bone, 15 units long.
  GRPELEMENT* boneLine = Find(u"Debug Object::Skin::skin")->GetElements()->data[0];
  EXPECT_EQ(boneLine->GetNode()->GetAttachedTo(), bone);
  EXPECT_FLOAT_EQ(boneLine->GetMesh()->GetVertexData()[GRPMESH_VERTEX_FLOATS], 15.0f);
  // The markers' nodes get no locators of their own; a second Build does not
  // mark the debug objects.
  EXPECT_EQ(debugger->Build(0x02), 1u);
}

TEST_F(DEBUGGER, LineMakersJoinPointsInPairs)
{
  GRPOBJECT* object = new GRPOBJECT();
  GRPPOINT a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
  KVECTOR<GRPPOINT*> two, three;
  two.Add(&a);
  two.Add(&b);
  three.Add(&a);
  three.Add(&b);
  three.Add(&c);
  const struct
  {
    GRPELEMENT* lines;
    int32_t vertices;
  } cases[] = {
    {debugger->CreateLines(object, nullptr, two), 2},          // one segment
    {debugger->CreateLines(object, nullptr, three), 2},        // the odd last point is left out
    {debugger->CreatePolyline(object, nullptr, three), 4},     // a-b, b-c
    {debugger->CreatePolyline(object, nullptr, two), 2},       // one segment
    {debugger->CreateLine(object, nullptr, a, c), 2},
    {debugger->CreateCube(object, nullptr, 1.0f), 24},
    {debugger->CreateAxes(object, nullptr, 2.0f), 6},
    {debugger->CreateLightShape(object, nullptr, 1.0f), 24},
    {debugger->CreateBoxLines(object, element), 24},
    {debugger->CreateNormalLines(object, element, 1.0f), 8},
  };
  for (const auto& c : cases)
  {
    ASSERT_NE(c.lines, nullptr);
    EXPECT_EQ(Vertices(c.lines), c.vertices);
  }
  EXPECT_EQ(debugger->CreateParentLine(object, thing->GetRootNode()), nullptr);
  EXPECT_EQ(object->GetElements()->size, sizeof(cases) / sizeof(cases[0]));
  delete object;
}

TEST_F(DEBUGGER, CurvesArePlottedEveryHalfFrameOverTheStack)
{
  CONTROL control;
  EXPECT_EQ(debugger->CreateGrid(&control), nullptr);
  STACK* stack = new STACK();
  stack->SetLocalStart(0);
  stack->SetLocalStop(TICKS_PER_SECOND);
  control.AddStack(stack, 0);
  GRPOBJECT* grid = debugger->CreateGrid(&control);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetElements()->size, 2u);
  EXPECT_EQ(Vertices(grid->GetElements()->data[0]), 4);
  EXPECT_EQ(Vertices(grid->GetElements()->data[1]), 60); // 20 across, 10 up

  CURVE curve;
  curve.SetName(u"Lcl Translation|d|Y");
  curve.keyTimes.Add(0);
  curve.keyTimes.Add(TICKS_PER_SECOND);
  curve.keyValues.Add(-150.0);
  curve.keyValues.Add(150.0);
  curve.keyAttributeFlags.Add(KEYFLAG_LINEAR);
  curve.keyAttributeReferenceCounts.Add(2);
  curve.BuildSegments();
  const struct
  {
    int32_t timeMode;
    int32_t samples; // every half frame over one second
  } cases[] = {{0, 61}, {10, 51}};
  for (const auto& c : cases)
  {
    control.SetTimeMode(c.timeMode);
    GRPOBJECT* plot = debugger->CreateCurvePlot(&control, stack, &curve);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->GetElements()->data[0]->GetProgram(), GRPSHADERLIBRARY::GetProgram(u"Green"));
    EXPECT_EQ(Vertices(plot->GetElements()->data[0]), 2 * (c.samples - 1));
  }
  EXPECT_DOUBLE_EQ(debugger->GetLargestValue(), 150.0);
  EXPECT_DOUBLE_EQ(debugger->GetSmallestValue(), -150.0);
  // A range too long to sample gives no plot.
  stack->SetLocalStop(TICKS_PER_SECOND * 100000);
  EXPECT_EQ(debugger->CreateCurvePlot(&control, stack, &curve), nullptr);
}
