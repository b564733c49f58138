/*
 * Draws skinned and morphed meshes in a GL window and compares pixels read back with positions and
 * colours worked out by hand. Two tests draw a single element straight through DrawPass, using the
 * camera, node and plain GL state the fixture prepares; the last builds a lit scene and goes
 * through the renderer. In each, the mesh and its weights or shapes are in place before the
 * deformer's Setup, and Setup comes before the draw.
 */
#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "platform/grpsettings.h"
#include "tests/support/testcamera.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"

namespace
{
// The index is the vertex number that skin weights and morph shapes refer to. Corners of
// neighbouring triangles that share it move together.
struct CORNER
{
  int index;
  float x, y;
};

// Triangles of numbered corners in the z = 0 plane.
GRPMESH* MeshOf(const std::vector<CORNER>& corners)
{
  GRPMESH* mesh = new GRPMESH();
  // Takes three corners per face; one or two left over at the end are ignored.
  for (size_t f = 0; f + 2 < corners.size(); f += 3)
  {
    GRPFACE* face = new GRPFACE();
    for (int k = 0; k < 3; k++)
    {
      const CORNER& c = corners[f + (size_t)k];
      face->AddVertex(new GRPPOINT(c.x, c.y, 0.0f));
      face->SetCornerIndex(k, c.index);
    }
    mesh->GetFaces()->Add(face);
  }
  // The arrays are built from the faces, so this comes after the last one is added. A caller that
  // changes the faces later has to build them again.
  mesh->BuildVertexArrays();
  return mesh;
}

class DeformerDraw : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    // The settings are global, so a copy is kept for TearDown; otherwise the lighting switched off
    // here would carry over into later tests.
    saved = GRPSETTINGS::Get();
    GRPSETTINGS::Get().lighting = false;
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    // Sets the GL state outright, so the result does not hang on what an earlier draw left behind.
    // With culling off, the winding of the triangles does not matter.
    GRPGL::SetDepthTest(false);
    GRPGL::SetCulling(false, GL_BACK, GL_CCW);
    GRPGL::SetColorMask(true, true, true, true, true);
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
    eye.Place(2.0f);
    view = eye.view;
    projection = eye.projection;
    viewProjection = eye.viewProjection;
    node.GetAttributes()->SetDiffuseColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    node.Update();
    node.UpdateWorldMatrix();
    element.SetNode(&node);
  }
  void TearDown() override { GRPSETTINGS::Get() = saved; }

  // Lit (non-black) at the world point in the z = 0 plane.
  bool LitAt(float x, float y)
  {
    uint8_t p[4];
    // One world unit is 64 pixels and the origin sits at pixel (128, 128), so (0.5, 0) reads pixel
    // (160, 128).
    GLTESTWINDOW::ReadPixel((int)(128.0f + x * 64.0f), (int)(128.0f + y * 64.0f), p);
    return p[0] > 128;
  }

  GRPSETTINGS saved;
  TESTCAMERA eye;
  GRPMATRIX view, projection, viewProjection;
  GRPNODE node;
  GRPELEMENT element;
};

// A vertex shader that adds two weighted morph offsets, and white.
const char* const MORPH_VS = "#version 120\n"
                             "attribute vec3 a_position;\n"
                             "attribute vec3 a_positionMorph1;\n"
                             "attribute vec3 a_positionMorph2;\n"
                             "uniform vec4 channelsMorph;\n"
                             "uniform mat4 modelviewprojectionMat;\n"
                             "void main()\n"
                             "{\n"
                             "  vec3 p = a_position + a_positionMorph1 * channelsMorph.x + a_positionMorph2 * channelsMorph.y;\n"
                             "  gl_Position = modelviewprojectionMat * vec4(p, 1.0);\n"
                             "}\n";
// Ignores material and light, so a covered pixel is white and LitAt tests the shape alone.
const char* const WHITE_FS = "#version 120\nvoid main()\n{\n  gl_FragColor = vec4(1.0);\n}\n";
} // namespace

TEST_F(DeformerDraw, SkinnedStripFollowsItsTurnedBone)
{
  // Two quads along x: vertices 0-3 on bone 0 (x 0..1), 4 and 5 on bone 1
  // (x = 2), y from -0.25 to 0.25.
  element.SetMesh(MeshOf({{0, 0, -0.25f}, {1, 1, -0.25f}, {2, 1, 0.25f}, {0, 0, -0.25f}, {2, 1, 0.25f},
                          {3, 0, 0.25f}, {1, 1, -0.25f}, {4, 2, -0.25f}, {5, 2, 0.25f}, {1, 1, -0.25f},
                          {5, 2, 0.25f}, {2, 1, 0.25f}}));
  GRPSKIN* skin = new GRPSKIN();
  GRPSKIN::LIMB bones[2];
  for (int c = 0; c < 2; c++)
  {
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    cluster->AddLimb(&bones[c]);
    // Each vertex hangs on one bone at full weight, so it follows that bone's matrix with no
    // blending.
    for (uint32_t v : c ? std::vector<uint32_t>{4, 5} : std::vector<uint32_t>{0, 1, 2, 3})
      cluster->GetWeights()->Add(v, 1.0);
    skin->AddCluster(cluster);
  }
  // Bone 1 binds at x = 1 (pose: translate by -1) and is turned 90 degrees
  // about z there: world = translate(1, 0, 0) x rotate z 90, column-major.
  const float pose1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
  const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  skin->GetClusters()->data[0]->GetTransformMatrix()->SetIdentity();
  // The pose is applied first, then the bone's world matrix. For (2, -0.25) the pose gives (1,
  // -0.25), the quarter turn (0.25, 1) and the shift by 1 in x (1.25, 1).
  skin->GetClusters()->data[1]->GetTransformMatrix()->Set(pose1);
  bones[0].GetWorldMatrix()->SetIdentity();
  bones[1].GetWorldMatrix()->Set(turned);
  element.SetSkin(skin);
  ASSERT_TRUE(skin->Setup());
  // The default program has to be checked here, before the next line replaces it.
  EXPECT_TRUE(GRPSTRING(*element.GetProgram()->GetName()) == u"SkinningDiffuse");
  element.SetProgram(GRPSHADERLIBRARY::GetProgram(u"SkinningBasic"));
  EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
  GLTESTWINDOW::WritePNG(TestOutPath("skin_turned_bone.png"));

  // By hand: (2, -0.25) -> (1.25, 1) and (2, 0.25) -> (0.75, 1); the second
  // quad now stands from y = -0.25 .. 0.25 at x = 1 up to y = 1.
  EXPECT_TRUE(LitAt(0.5f, 0.0f));
  EXPECT_TRUE(LitAt(1.0f, 0.8f));
  EXPECT_TRUE(LitAt(1.0f, 0.5f));
  // The unturned strip would cover this point, so it must be dark once the bone has turned.
  EXPECT_FALSE(LitAt(1.6f, 0.0f));
  EXPECT_FALSE(LitAt(1.0f, 1.2f));
  EXPECT_FALSE(LitAt(0.5f, 0.6f));
}

TEST_F(DeformerDraw, MorphChannelAtHalfWeightMovesHalfItsOffset)
{
  // One quad x 0..1, y 0..0.5; channel 0 moves vertices 2 and 3 (the top)
  // up by 1, channel 1 moves everything right by 1 at weight 0.
  element.SetMesh(MeshOf({{0, 0, 0}, {1, 1, 0}, {2, 1, 0.5f}, {0, 0, 0}, {2, 1, 0.5f}, {3, 0, 0.5f}}));
  GRPDEFORMER* morph = new GRPDEFORMER();
  // The link is made in both directions: the deformer knows its element and the element its
  // deformer.
  morph->SetElement(&element);
  element.SetMorphDeformer(morph);
  GRPSUBDEFORMER* channels[2];
  for (int c = 0; c < 2; c++)
  {
    channels[c] = new GRPSUBDEFORMER();
    channels[c]->SetID(10 + c);
    GRPSUBDEFORMER::SHAPE* shape = new GRPSUBDEFORMER::SHAPE();
    // Channel 0 lists only vertices 2 and 3, channel 1 all four. A vertex a shape does not list
    // gets no offset from it.
    for (int v = c ? 0 : 2; v < 4; v++)
    {
      shape->indices.Add(v);
      // These are offsets added to the base position, not target positions.
      shape->vertices.Add(c ? new GRPVERTEX(1.0f, 0.0f, 0.0f) : new GRPVERTEX(0.0f, 1.0f, 0.0f));
    }
    channels[c]->SetShape(shape);
    morph->AddSubDeformer(channels[c]);
  }
  ASSERT_TRUE(morph->Setup());
  GRPSHADERPROGRAM* library = GRPSHADERLIBRARY::GetProgram(u"MorphDiffuse");
  ASSERT_NE(library, nullptr);
  ASSERT_GT(library->GetID(), 0);
  // GL reports location -1 for an attribute that is not active in the linked program, so this
  // shows that all twelve morph inputs are in use.
  for (int i = 0; i < 12; i++)
    EXPECT_GE(library->GetLocations().aPositionMorph[i], 0) << i;

  GRPSHADERPROGRAM program;
  ASSERT_TRUE(program.CreateFromSources(MORPH_VS, WHITE_FS));
  element.SetProgram(&program);
  // A value of 50 means a weight of 0.5, which lifts the top by 0.5 * 1. Channel 1 is left at
  // weight 0.
  channels[0]->SetAnimatedValue(nullptr, 21, 0, 50.0, 0.0);
  EXPECT_TRUE(element.DrawPass(&view, &viewProjection, &projection, nullptr));
  GLTESTWINDOW::WritePNG(TestOutPath("morph_half_weight.png"));
  // The top moved from 0.5 to 1.0.
  EXPECT_TRUE(LitAt(0.5f, 0.25f));
  EXPECT_TRUE(LitAt(0.5f, 0.9f));
  // The full offset would put the top at 1.5 and light this point; half of it stops at 1.0.
  EXPECT_FALSE(LitAt(0.5f, 1.1f));
  EXPECT_FALSE(LitAt(1.2f, 0.25f));
  // The program is a local and the element belongs to the fixture, so the pointer is dropped
  // before the program goes out of scope.
  element.SetProgram(nullptr);
}

// "SkinningDiffuse" drawn by the renderer: an untextured square on one bone
// at z = 0 facing +z, seen from (0, 0, 6), lit by a light at (1, 0, 3).
// At the centre the light meets the normal and the mirrored light meets
// the eye's ray both at 3 / sqrt(10): diffuse x lambert plus the specular
// row x (R.V)^shininess (no light colour, no attenuation). The specular
// row is the specular colour x factor x (shininess + 2) / 2 pi.
TEST(SkinningDiffuseDrawn, HighlightTakesTheSpecularColour)
{
  GLTESTWINDOW* window = GLTESTWINDOW::Get();
  ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  // The black specular row leaves the diffuse part alone. The second adds blue only: 0.25 * 10 / 2
  // pi * 0.9^4 is about 0.26, or 67 of 255. The third pushes red to about 1.02, past the limit of
  // 1.
  const struct
  {
    float specular[3];
    float shininess;
  } rows[] = {{{0, 0, 0}, 0}, {{0, 0, 1}, 8}, {{0.5f, 1, 0}, 2}};
  // From the centre the light lies along (1, 0, 3), of length sqrt(10), and the normal is +z,
  // which gives 3 / sqrt(10), about 0.949.
  const double PI = 3.14159265358979323846, factor = 0.25, cosine = 3 / std::sqrt(10.0);
  int index = 0;
  for (const auto& row : rows)
  {
    GRPSCENE* scene = nullptr;
    GRPRENDERER* renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
    renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(0, 0, 6);
    scene->SelectCamera(camera);
    GRPLIGHT* light = scene->CreateLight();
    light->SetPosition(1, 0, 3);
    light->SetDiffuseColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    light->SetSpecularColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    // Comes after the light's position and colours are set, so that the rebuilt data holds them.
    scene->RebuildLightData();
    GRPNODE* node = new GRPNODE();
    GRPMATERIALATTRIBUTES* attributes = node->GetAttributes();
    attributes->SetDiffuseColor(GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
    attributes->SetSpecularColor(GRPCOLOR(row.specular[0], row.specular[1], row.specular[2], 1.0f));
    attributes->SetSpecularFactor((float)factor);
    attributes->SetShininess(row.shininess);
    GRPELEMENT* element = new GRPELEMENT();
    element->SetNode(node);
    GRPMESH* mesh = MeshOf({{0, -1, -1}, {1, 1, -1}, {2, 1, 1}, {0, -1, -1}, {2, 1, 1}, {3, -1, 1}});
    for (uint32_t f = 0; f < mesh->GetFaces()->size; f++)
      for (int k = 0; k < 3; k++)
        mesh->GetFaces()->data[f]->SetVertexNormal(k, new GRPPOINT(0.0f, 0.0f, 1.0f));
    // MeshOf built the arrays before the faces had these normals, so they are built a second time.
    mesh->BuildVertexArrays();
    element->SetMesh(mesh);
    GRPSKIN* skin = new GRPSKIN();
    GRPSKIN::LIMB bone;
    GRPSKIN::CLUSTER* cluster = new GRPSKIN::CLUSTER();
    cluster->AddLimb(&bone);
    for (uint32_t v = 0; v < 4; v++)
      cluster->GetWeights()->Add(v, 1.0);
    skin->AddCluster(cluster);
    // Pose and bone are both identity, so skinning leaves the square in place and only the shading
    // is under test.
    cluster->GetTransformMatrix()->SetIdentity();
    bone.GetWorldMatrix()->SetIdentity();
    element->SetSkin(skin);
    ASSERT_TRUE(skin->Setup());
    ASSERT_TRUE(GRPSTRING(*element->GetProgram()->GetName()) == u"SkinningDiffuse");
    scene->AddNode(node);
    scene->AddElement(element);
    // Programs link on their first draw; the light reaches them after it.
    for (int i = 0; i < 2; i++)
    {
      renderer->Clear();
      renderer->Render();
    }
    GLTESTWINDOW::WritePNG(TestOutPath("skinning_diffuse_" + std::to_string(index++) + ".png"));
    const double highlight = std::pow(cosine, row.shininess);
    const double scale = factor * (row.shininess + 2) / (2 * PI);
    const double expected[3] = {cosine + scale * row.specular[0] * highlight, scale * row.specular[1] * highlight,
                                scale * row.specular[2] * highlight};
    // The image centre falls between pixels, so the four around it are read and averaged.
    std::vector<uint8_t> p = GLTESTWINDOW::ReadPixels(GLTESTWINDOW::WIDTH / 2 - 1, GLTESTWINDOW::HEIGHT / 2 - 1, 2, 2);
    for (int c = 0; c < 3; c++)
    {
      // Pixels are four bytes apart, so channel c of the four lies at c, 4 + c, 8 + c and 12 + c.
      const double mean = (p[c] + p[4 + c] + p[8 + c] + p[12 + c]) / 4.0;
      // The expected colour is capped at 1, as the frame buffer does, and may differ by 3 steps of
      // 255. The index has already moved on at the file name, hence the - 1.
      EXPECT_NEAR(mean, std::fmin(expected[c], 1.0) * 255, 3) << "row " << index - 1 << " channel " << c;
    }
    delete renderer;
  }
}
