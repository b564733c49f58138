// The debugger pass: line markers built once from the scene, and drawn in
// two iterations (in front of the scene, then the hidden parts brightened).

#include <algorithm>
#include <cmath>
#include <string>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpdebuggerpass.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
struct MARKERS
{
  int boxes = 0, normals = 0, lights = 0, axes = 0;
  float boxReach = 0, normalReach = 0, lightReach = 0, axisReach = 0;
};

// The largest coordinate of the element's vertices.
float Reach(GRPELEMENT* element)
{
  GRPMESH* mesh = element->GetMesh();
  float reach = 0;
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
    for (int c = 0; c < 3; c++)
      reach = std::max(reach, fabsf(mesh->GetVertexData()[(size_t)i * GRPMESH_VERTEX_FLOATS + c]));
  return reach;
}

bool Starts(GRPNODE* node, const std::u16string& prefix)
{
  std::u16string name = node->GetName()->Get();
  return name.compare(0, prefix.size(), prefix) == 0;
}

MARKERS Count(GRPPASS* pass)
{
  MARKERS m;
  KVECTOR<GRPDRAWABLE*> lines;
  pass->GetDrawables(lines);
  for (uint32_t i = 0; i < lines.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(lines.data[i]);
    GRPNODE* node = element->GetNode();
    EXPECT_EQ(element->GetRenderMode(), (uint32_t)GL_LINES);
    float reach = Reach(element);
    if (Starts(node, u"Debug::Dummy::BoundingBox::"))
      m.boxes++, m.boxReach = reach;
    else if (Starts(node, u"Debug::Normals::"))
      m.normals++, m.normalReach = reach;
    else if (Starts(node, u"Debug::Locator::"))
      m.axes++, m.axisReach = reach;
    else
      m.lights++, m.lightReach = reach;
  }
  return m;
}

class DEBUGGERGL : public CHECKEDRENDERER
{
protected:
  // The largest value of the channel in the window rectangle.
  static int Brightest(int x, int y, int w, int h, int channel)
  {
    std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(x, y, w, h);
    int best = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      best = std::max(best, (int)pixels[i + channel]);
    return best;
  }
};
} // namespace

// One element (a square of half-size 1) in the main pass, one light: what
// the pass builds at its first render by flags and size.
TEST_F(DEBUGGERGL, BuildsTheMarkersItsFlagsAskFor)
{
  const struct
  {
    int32_t flags;
    float size;
    bool boxes, normals, lights, axes;
  } cases[] = {
    {0xAE, 1.0f, true, true, true, true},     {0x02, 1.0f, true, false, false, false},
    {0xAE, 2.0f, true, true, true, true},     {0x28, 1.0f, false, true, true, false},
    {0x80, 0.5f, false, false, false, true},  {0x14, 1.0f, false, false, false, false},
  };
  scene->CreateLight()->SetPosition(0.0f, 0.0f, 10.0f);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, RED);
  Frame();
  for (const auto& c : cases)
  {
    const uint32_t nodes = scene->GetNodes()->size;
    GRPPASS* pass = AddTypedPass("debug", 500);
    EXPECT_EQ(dynamic_cast<GRPDEBUGGERPASS*>(pass)->GetFlags(), 0xAEu);
    EXPECT_TRUE(pass->SetIntParameter(0, c.flags));
    EXPECT_TRUE(pass->SetFloatParameter(1, c.size));
    EXPECT_FALSE(pass->SetIntParameter(1, 2));
    EXPECT_FALSE(pass->SetFloatParameter(0, 2.0f));
    Frame();
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " size " << c.size);
    EXPECT_FALSE(pass->IsEnabled());
    EXPECT_EQ(pass->GetIterations(), 2);
    MARKERS m = Count(pass);
    EXPECT_EQ(m.boxes, c.boxes ? 1 : 0);
    EXPECT_EQ(m.normals, c.normals ? 1 : 0);
    EXPECT_EQ(m.lights, c.lights ? 1 : 0);
    // Every node there was before the pass's first render, none made for
    // the markers.
    EXPECT_EQ(m.axes, c.axes ? (int)nodes : 0);
    if (c.boxes)
    {
      EXPECT_FLOAT_EQ(m.boxReach, 1.0f); // not scaled by the size
    }
    if (c.normals)
    {
      EXPECT_FLOAT_EQ(m.normalReach, std::max(1.0f, c.size));
    }
    if (c.lights)
    {
      EXPECT_FLOAT_EQ(m.lightReach, 1.5f * c.size);
    }
    if (c.axes)
    {
      EXPECT_FLOAT_EQ(m.axisReach, c.size);
    }
    // Gone with its lines; the scene drops its nodes' markers with them.
    delete pass;
  }
}

// A red square (half-size 2, colour 0.5) in front hides a square behind it
// (half-size 1 at z = -2), whose box edge at x = 1 lands on pixel 149; a
// free node at (-3, 3) shows its blue axes over the empty background (its x
// axis along row 203). Iteration 0 draws what is in front, iteration 1
// brightens the hidden edge (twice the square's red).
TEST_F(DEBUGGERGL, AHiddenEdgeShowsOnlyFromIterationOne)
{
  const struct
  {
    int iterations;
    int hiddenRed;
  } cases[] = {{1, 128}, {2, 255}};
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, GRPCOLOR(0.5f, 0.0f, 0.0f, 1.0f))->GetNode()->SetScale(2, 2, 1);
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, -2.0f, GREEN);
  scene->CreateNode(-3.0f, 3.0f, 0.0f)->SetName(u"free");
  GRPPASS* pass = AddTypedPass("debug", 500);
  pass->SetIntParameter(0, GRPDEBUGGERPASS_BOXES | GRPDEBUGGERPASS_AXES);
  Frame();
  EXPECT_FALSE(pass->IsEnabled());
  for (const auto& c : cases)
  {
    pass->SetEnabled(true);
    pass->SetIterations(c.iterations);
    Frame(c.iterations == 2 ? "debuggerpass_hidden_edge.png" : nullptr);
    SCOPED_TRACE(testing::Message() << c.iterations << " iterations");
    EXPECT_NEAR(Brightest(146, 120, 7, 16, 0), c.hiddenRed, 2);
    EXPECT_EQ(Brightest(146, 120, 7, 16, 1), 0); // the green square stays hidden
    EXPECT_EQ(Brightest(35, 200, 10, 7, 2), 255);
    EXPECT_EQ(Brightest(35, 200, 10, 7, 0), 0);
    // Blending and depth function are back to the defaults after the pass.
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LESS);
  }
}

// Boxes round two squares and a light's marker; the second square and the
// light deleted, the pass shown again draws as one built over the square
// that stays.
TEST_F(DEBUGGERGL, TheMarkersOfDeletedMembersLeaveWithThem)
{
  const int32_t flags = GRPDEBUGGERPASS_BOXES | GRPDEBUGGERPASS_LIGHTS;
  AddSquare(scene->GetMainPass(), -2.0f, -2.0f, 0.0f, RED);
  GRPELEMENT* going = AddSquare(scene->GetMainPass(), 2.0f, -2.0f, 0.0f, GREEN);
  GRPLIGHT* light = scene->CreateLight();
  light->SetPosition(2.0f, 2.0f, 0.0f);
  GRPPASS* pass = AddTypedPass("debug", 500);
  pass->SetIntParameter(0, flags);
  Frame();
  EXPECT_EQ(Count(pass).boxes, 2);
  Leave(going, COMEBACKS[1]);
  delete light;
  MARKERS left = Count(pass);
  EXPECT_EQ(left.boxes, 1);
  EXPECT_EQ(left.lights, 0);
  pass->SetEnabled(true);
  Frame("debuggerpass_members_deleted.png");
  const std::vector<uint8_t> seen = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);

  delete pass;
  pass = AddTypedPass("debug", 500);
  pass->SetIntParameter(0, flags);
  Frame();
  pass->SetEnabled(true);
  Frame();
  EXPECT_TRUE(seen == GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT));
}
