#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "platform/grpsettings.h"
#include "tests/support/gltestwindow.h"

namespace
{
// A unit quad from (-1, -1) to (1, 1) at z = 0, facing +z.
GRPMESH* Quad()
{
  std::vector<float> v(4 * GRPMESH_VERTEX_FLOATS, 0.0f);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; i++)
  {
    float* r = v.data() + (size_t)i * GRPMESH_VERTEX_FLOATS;
    r[0] = corners[i][0];
    r[1] = corners[i][1];
    r[5] = 1.0f; // normal +z
    r[12] = (corners[i][0] + 1) / 2;
    r[13] = (corners[i][1] + 1) / 2;
  }
  const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(4, v.data(), 6, indices);
  return mesh;
}

class ElementDraw : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    saved = GRPSETTINGS::Get();
    GRPSETTINGS::Get().lighting = false;
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    GRPGL::SetDepthTest(false);
    GRPGL::SetCulling(true, GL_BACK, GL_CCW);
    GRPGL::SetColorMask(true, true, true, true, true);
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  }
  void TearDown() override { GRPSETTINGS::Get() = saved; }

  // A camera on +z looking at the origin through a square perspective of
  // 90 degrees, so that at distance 5 the view spans -5..5.
  void PlaceCamera(GRPCAMERA& camera)
  {
    camera.SetPosition(0, 0, 5);
    GRPVIEWPORT* viewport = camera.GetViewport();
    viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
    viewport->SetFieldOfView(90.0f);
    viewport->SetWindowSize((float)GLTESTWINDOW::WIDTH, (float)GLTESTWINDOW::HEIGHT);
    viewport->Update();
    camera.BuildViewMatrix();
    view = *camera.GetViewMatrix();
    projection = *viewport->GetProjectionMatrix();
    viewProjection.GetMultiplicationMatrix(view, projection);
  }

  // The element draws the quad on the node, in the colour.
  static void DressQuad(GRPELEMENT& element, GRPNODE& node, const GRPCOLOR& colour)
  {
    node.GetAttributes()->SetDiffuseColor(colour);
    element.SetNode(&node);
    element.SetMesh(Quad());
  }

  void Expect(int x, int y, uint8_t r, uint8_t g, uint8_t b)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
  }

  GRPSETTINGS saved;
  GRPMATRIX view, projection, viewProjection;
};
} // namespace

TEST_F(ElementDraw, ElementsLandWhereTheCameraSeesThemInTheirColours)
{
  GRPCAMERA camera;
  PlaceCamera(camera);

  // Red from the node's own attributes, green shifted right and scaled, blue
  // from a material on a node shifted left.
  GRPNODE red, green, blue;
  red.GetAttributes()->SetDiffuseColor(GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
  green.GetAttributes()->SetDiffuseColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
  green.SetPosition(2.5f, 0, 0);
  green.SetUniformScale(0.5f);
  GRPMATERIAL material;
  material.GetAttributes()->SetDiffuseColor(GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
  blue.SetMaterial(&material);
  blue.SetPosition(-3.0f, 2.0f, 0);

  GRPELEMENT elements[3];
  GRPNODE* nodes[3] = {&red, &green, &blue};
  for (int i = 0; i < 3; i++)
  {
    nodes[i]->Update();
    nodes[i]->UpdateWorldMatrix();
    elements[i].SetNode(nodes[i]);
    elements[i].SetMesh(Quad());
    elements[i].SetProgram(elements[i].SelectProgram());
    ASSERT_NE(elements[i].GetProgram(), nullptr);
    EXPECT_TRUE(GRPSTRING(*elements[i].GetProgram()->GetName()) == u"Diffuse");
    EXPECT_TRUE(elements[i].DrawPass(&view, &viewProjection, &projection, nullptr));
    EXPECT_TRUE(elements[i].IsUploaded());
  }
  GLTESTWINDOW::WritePNG(TestOutPath("element_draw.png"));

  // 256 pixels span -5..5: one unit is 25.6 pixels, the origin at 128.
  Expect(128, 128, 255, 0, 0);   // red quad -1..1
  Expect(110, 145, 255, 0, 0);
  Expect(90, 128, 0, 0, 0);      // between red and blue
  Expect(192, 128, 0, 255, 0);   // green quad 2..3 around 2.5
  Expect(170, 128, 0, 0, 0);     // left of green (scaled to half)
  Expect(51, 179, 0, 0, 255);    // blue quad around (-3, 2)
  Expect(51, 77, 0, 0, 0);       // below it
  Expect(10, 10, 0, 0, 0);
  // The model and model-view matrices of the last draw.
  EXPECT_FLOAT_EQ(elements[1].GetModelMatrix()->m[12], 2.5f);
  EXPECT_FLOAT_EQ(elements[1].GetModelViewMatrix()->m[14], -5.0f);
}

TEST_F(ElementDraw, HiddenAndExcludedElementsDrawNothing)
{
  GRPCAMERA camera;
  PlaceCamera(camera);
  GRPNODE node;
  GRPELEMENT element;
  DressQuad(element, node, GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  element.SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  element.SetVisibility(0.5f);
  EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
  element.SetVisibility(1.0f);
  element.SetExcludedFromPasses(true);
  EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
  Expect(128, 128, 0, 0, 0);
  EXPECT_FALSE(element.IsUploaded());

  // A mesh without indices, or with an index that names no vertex, is never
  // uploaded or drawn.
  element.SetExcludedFromPasses(false);
  std::vector<float> v(3 * GRPMESH_VERTEX_FLOATS, 0.0f);
  const std::vector<int32_t> cases[] = {{}, {0, 1, 3}, {0, -1, 2}};
  for (const std::vector<int32_t>& indices : cases)
  {
    GRPMESH* mesh = new GRPMESH();
    if (indices.empty())
      mesh->CopyArrays(3, v.data(), 0, nullptr);
    else
      ASSERT_TRUE(mesh->CopyArrays(3, v.data(), (int32_t)indices.size(), indices.data()));
    element.SetMesh(mesh);
    EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
    EXPECT_FALSE(element.IsUploaded()) << indices.size();
  }
}

TEST_F(ElementDraw, OverrideProgramOfAPass)
{
  GRPCAMERA camera;
  PlaceCamera(camera);
  GRPNODE node;
  GRPELEMENT element;
  DressQuad(element, node, GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
  element.SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  // The pass makes its program current; the element draws with it.
  GRPSHADERPROGRAM* yellow = GRPSHADERLIBRARY::GetProgram(u"Yellow");
  GRPSHADERPROGRAM::Use(yellow);
  element.DrawPass(&view, &viewProjection, &projection, yellow);
  Expect(128, 128, 255, 153, 51); // (1.0, 0.6, 0.2)
}

// A program GL refuses to link draws nothing, whether it is the element's
// own or the pass's, even while another program is current in GL.
TEST_F(ElementDraw, ProgramThatDoesNotLinkDrawsNothing)
{
  GRPCAMERA camera;
  PlaceCamera(camera);
  GRPNODE node;
  GRPELEMENT element;
  DressQuad(element, node, GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  // The fragment stage reads a varying the vertex stage never writes.
  GRPSHADERPROGRAM refused;
  refused.AddShader(new GRPSHADER(0, "#version 120\nattribute vec3 a_position;\n"
                                     "void main() { gl_Position = vec4(a_position, 1.0); }\n"));
  refused.AddShader(new GRPSHADER(1, "#version 120\nvarying vec4 v_unfed;\nvoid main() { gl_FragColor = v_unfed; }\n"));
  GRPSHADERPROGRAM* yellow = GRPSHADERLIBRARY::GetProgram(u"Yellow");
  for (bool asOverride : {false, true})
  {
    SCOPED_TRACE(asOverride ? "override" : "own");
    element.SetProgram(asOverride ? GRPSHADERLIBRARY::GetProgram(u"Diffuse") : &refused);
    GRPSHADERPROGRAM::Use(yellow);
    GRPSHADERPROGRAM::Use(&refused);
    EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, asOverride ? &refused : nullptr));
    Expect(128, 128, 0, 0, 0);
  }
  GLTESTWINDOW::WritePNG(TestOutPath("element_refused_program.png"));
}

TEST(CameraPerspective, ProjectionMatricesAgainstHandComputedOnes)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  struct CASE
  {
    float fov, width, height;
    float m0, m5;
  };
  // Horizontal field of view: m0 = 1 / tan(fov / 2), m5 = aspect x m0.
  const CASE cases[] = {
    {90.0f, 256, 256, 1.0f, 1.0f},
    {60.0f, 640, 480, 1.7320508f, 2.3094011f},
  };
  const float n = 0.1f, f = 10000.0f;
  for (const CASE& c : cases)
  {
    GRPCAMERA camera;
    camera.SetFieldOfView(c.fov);
    GRPVIEWPORT* viewport = camera.GetViewport();
    viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
    viewport->SetFieldOfView(camera.GetFieldOfView());
    viewport->SetWindowSize(c.width, c.height);
    viewport->Update();
    const float* m = viewport->GetProjectionMatrix()->m;
    EXPECT_NEAR(m[0], c.m0, 1e-4f);
    EXPECT_NEAR(m[5], c.m5, 1e-4f);
    EXPECT_NEAR(m[10], -(f + n) / (f - n), 1e-6f);
    EXPECT_FLOAT_EQ(m[11], -1.0f);
    EXPECT_NEAR(m[14], -2.0f * f * n / (f - n), 1e-6f);
    EXPECT_FLOAT_EQ(m[15], 0.0f);
  }
  GRPGL::SetViewport(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
}

TEST(LightShadowTexture, SpotLightMakesItsDepthTextureOnTheDrawingThread)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  GRPLIGHT light;
  light.SetName(u"spot");
  light.SetType(GRPLIGHT_TYPE_SPOT);
  light.PackLightData();
  ASSERT_TRUE(light.IsShadowTexturePending());
  EXPECT_EQ(light.GetRenderTarget(), nullptr);

  GRPMATRIX view;
  view.SetIdentity();
  light.UpdateViewSpaceData(view);
  EXPECT_FALSE(light.IsShadowTexturePending());
  ASSERT_NE(light.GetRenderTarget(), nullptr);
  ASSERT_NE(light.GetDepthTexture(), nullptr);
  EXPECT_TRUE(*light.GetDepthTexture()->GetName() == u"spot::DepthRenderTexture");
  EXPECT_NE(light.GetRenderTextureID(), 0u);
  GRPRENDERTARGET* target = light.GetRenderTarget();

  // A second pack sees the render target: one texture only.
  light.PackLightData();
  EXPECT_FALSE(light.IsShadowTexturePending());
  light.UpdateViewSpaceData(view);
  EXPECT_EQ(light.GetRenderTarget(), target);
  GRPGL::SetViewport(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
}

// A lit program receives the normal matrix with the draw: the inverse
// transpose of the model-view matrix, so that under a turn and a non-uniform
// scale the quad's normal stays normal to the quad.
TEST_F(ElementDraw, LitProgramReceivesTheNormalMatrix)
{
  GRPCAMERA camera;
  PlaceCamera(camera);
  GRPNODE node;
  node.SetRotation(0, 30, 0);
  node.SetScale(3, 1, 1);
  node.Update();
  node.UpdateWorldMatrix();
  GRPELEMENT element;
  DressQuad(element, node, GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(u"DOTDiff");
  element.SetProgram(program);
  EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
  float n[16];
  glGetUniformfv((GLuint)program->GetID(), program->GetLocations().normalMat, n);
  const float* mv = element.GetModelViewMatrix()->m;
  // Column-major: element (r, c) at 4c + r. transpose(N) x MV = I on the 3 x 3.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
    {
      double sum = 0;
      for (int k = 0; k < 3; k++)
        sum += (double)n[4 * i + k] * mv[4 * j + k];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << i << ", " << j;
    }
  // The turned normal meets both turned edges of the quad at right angles.
  for (int edge = 0; edge < 2; edge++)
  {
    double dot = 0;
    for (int r = 0; r < 3; r++)
      dot += (double)n[8 + r] * mv[4 * edge + r];
    EXPECT_NEAR(dot, 0.0, 1e-5) << "edge " << edge;
  }
}
