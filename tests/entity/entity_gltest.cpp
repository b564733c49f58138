/*
 * Draws entities and checks the resulting pixels, the uniforms read back from a probe program, or
 * the objects left after cloning. Each test starts from WhiteBox and adjusts the part or its node;
 * Update then brings the node's values into its matrix, and Draw reports whether anything was
 * drawn. Buffers and culling carry over from one draw to the next, so tests clear or restore them
 * where a later check depends on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraskin.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entityscene.h"

// Entities through their draw path, on the default camera of ENTITYSCENE
// (ortho -2..2: pixel = (world + 2) / 4 x 256).

namespace
{
// "model" and "transposeinversemodel" both used, and three material elements.
const char* const PROBE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 model;
uniform mat4 transposeinversemodel;
out vec3 vNormal;
void main()
{
  vNormal = (transposeinversemodel * vec4(aNormal, 0.0)).xyz;
  gl_Position = model * vec4(aPosition * 0.0, 1.0);
}
)";
// Every element's colour and texture goes into the output, because GLSL may drop a uniform that
// has no effect, and its location would then be -1 and could not be read back.
const char* const PROBE_FRAGMENT = R"(#version 330 core
struct Element { sampler2D diffuse; vec4 color; };
uniform Element material[3];
in vec3 vNormal;
out vec4 c;
void main()
{
  c = vec4(vNormal, 1.0) + material[0].color + material[1].color + material[2].color
      + texture(material[0].diffuse, vec2(0.0)) + texture(material[1].diffuse, vec2(0.0))
      + texture(material[2].diffuse, vec2(0.0));
}
)";

// Used for rows as well as columns, which relies on the window being as high as it is wide. World
// 0.5 gives 2.5 / 4 x 256 = 160.
int Pixel(float world)
{
  return (int)((world + 2.0f) / 4.0f * GLTESTWINDOW::WIDTH);
}

class Entities : public ENTITYSCENE
{
protected:
  // A white box entity drawn with "basic" on a new node.
  MOPRA::ENTITY* WhiteBox()
  {
    // Create enters the entity in a registry, which the last test counts, so callers here do not
    // delete what they get.
    MOPRA::ENTITY* entity = MOPRA::ENTITY::Create();
    entity->CreateNode();
    entity->SetMesh(MOPRA::MESH::CreateBox(false));
    entity->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("basic"));
    return entity;
  }
};
} // namespace

TEST_F(Entities, MovedTurnedScaledLandsOnThePredictedPixels)
{
  MOPRA::ENTITY* entity = WhiteBox();
  MOPRA::NODE* node = entity->GetNode();
  // The box scaled to 0.4 x 0.2, turned 90 degrees about z: 0.2 wide and
  // 0.4 high, centred at (0.5, -0.75).
  node->SetScaleXYZ(0.2f, 0.1f, 0.1f);
  node->SetRotation(0, 0, 90);
  node->SetPosition(0.5f, -0.75f, 0);
  // Without this the values just set on the node would not yet be in the matrix that Draw uses.
  entity->Update();
  ASSERT_TRUE(entity->Draw());
  Save("entity_placed");
  EXPECT_TRUE(PixelIs(Pixel(0.5f), Pixel(-0.75f), 1, 1, 1));
  // The turned box covers x 0.4 to 0.6 and y -0.95 to -0.55. This point and the next are lit only
  // if the turn happened, since the unturned box ends at y -0.65 and -0.85.
  EXPECT_TRUE(PixelIs(Pixel(0.43f), Pixel(-0.6f), 1, 1, 1));
  EXPECT_TRUE(PixelIs(Pixel(0.57f), Pixel(-0.9f), 1, 1, 1));
  EXPECT_TRUE(IsDark(Pixel(0.35f), Pixel(-0.75f)));
  EXPECT_TRUE(IsDark(Pixel(0.65f), Pixel(-0.75f)));
  EXPECT_TRUE(IsDark(Pixel(0.5f), Pixel(-0.5f)));
  EXPECT_TRUE(IsDark(Pixel(0.5f), Pixel(-1.0f)));
}

// The threshold of 0.5 is inclusive, and SetVisible(false) wins over full visibility. Both Draw's
// result and the centre pixel are checked, so the two cannot disagree.
TEST_F(Entities, HalfVisibleOrMoreIsDrawn)
{
  struct CASE
  {
    float visibility;
    bool visible;
    bool drawn;
  } cases[] = {{0.49f, true, false}, {0.5f, true, true}, {1.0f, false, false}};
  for (const CASE& c : cases)
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MOPRA::ENTITY* entity = WhiteBox();
    entity->GetNode()->SetVisibility(c.visibility);
    entity->SetVisible(c.visible);
    entity->Update();
    EXPECT_EQ(entity->Draw(), c.drawn) << c.visibility;
    EXPECT_EQ(IsDark(128, 128), !c.drawn) << c.visibility;
  }
  // Without node: the identity model matrix.
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  MOPRA::ENTITY* loose = WhiteBox();
  loose->SetNode(nullptr);
  EXPECT_TRUE(loose->Draw());
  // With no node the box keeps its own size, -1 to 1, so -0.9 is lit and -1.1 is dark.
  EXPECT_FALSE(IsDark(Pixel(-0.9f), Pixel(0.9f)));
  EXPECT_TRUE(IsDark(Pixel(-1.1f), Pixel(0)));
  // Without mesh or program nothing is drawn.
  loose->SetMesh(nullptr);
  EXPECT_FALSE(loose->Draw());
  EXPECT_FALSE(WhiteBox()->DrawWithProgram(nullptr));
}

TEST_F(Entities, CullFaceZeroDrawsBackFaces)
{
  // A square wound clockwise as seen from the camera: a back face.
  std::vector<float> v(4 * MOPRA::MESH::VERTEX_FLOATS, 0.0f);
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 4; i++)
  {
    // The position is at the start of each vertex record; the remaining floats stay 0.
    v[(size_t)i * MOPRA::MESH::VERTEX_FLOATS] = corners[i][0];
    v[(size_t)i * MOPRA::MESH::VERTEX_FLOATS + 1] = corners[i][1];
  }
  const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  MOPRA::MESH square;
  // Sizes are given in bytes, hence the factor 4 for each float.
  ASSERT_TRUE(square.SetData(v.data(), (int64_t)v.size() * 4, indices, sizeof(indices)));
  MOPRA::ENTITY* entity = WhiteBox();
  entity->SetMesh(&square);
  entity->Update();
  entity->Draw();
  EXPECT_TRUE(IsDark(128, 128));
  // No clear is needed before the second draw, since the culled one left nothing behind.
  entity->SetCullFace(0);
  entity->Draw();
  EXPECT_FALSE(IsDark(128, 128));
  // Drawing with cull face 0 leaves culling off, so it is switched on again for whatever draws
  // next.
  GRPGL::SetCulling(true, GL_BACK, GL_CCW);
  square.ReleaseGLObjects();
}

TEST_F(Entities, NormalMatrixOfAStretchedNode)
{
  MOPRA::PROGRAM* probe = MOPRA::PROGRAMLIBRARY::CreateProgram("probe", PROBE_VERTEX, PROBE_FRAGMENT);
  MOPRA::ENTITY* entity = WhiteBox();
  entity->SetProgram(probe);
  entity->GetNode()->SetScaleXYZ(2, 1, 1);
  entity->GetNode()->SetPosition(1, 2, 3);
  entity->Update();
  ASSERT_TRUE(entity->Draw());
  glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), glm::vec3(2, 1, 1));
  glm::mat4 normal = glm::transpose(glm::inverse(model));
  float sent[16];
  // The uniform is read from the program object itself, so the check does not depend on any pixel;
  // the probe's vertices all collapse to one point.
  glGetUniformfv((GLuint)probe->GetID(), probe->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL), sent);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(sent[i], glm::value_ptr(model)[i], 1e-6) << i;
  glGetUniformfv((GLuint)probe->GetID(), probe->GetLocation(MOPRA::PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL), sent);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(sent[i], glm::value_ptr(normal)[i], 1e-6) << i;
  EXPECT_FLOAT_EQ(sent[0], 0.5f);
}

// A null slot sends nothing but keeps its index. If the list were closed up, the third material's
// blue 0.75 would arrive in element 1, which has to stay at 0.
TEST_F(Entities, EmptyMaterialSlotsAreSkippedAndStillCount)
{
  MOPRA::PROGRAM* probe = MOPRA::PROGRAMLIBRARY::CreateProgram("probe", PROBE_VERTEX, PROBE_FRAGMENT);
  MOPRA::MATERIAL first, third;
  // Entry 1 of a material's colours is the one that reaches the shader as the element's color.
  first.colors[1] = MOPRA::COLOR(0.25f, 0, 0, 1);
  third.colors[1] = MOPRA::COLOR(0, 0, 0.75f, 1);
  MOPRA::ENTITY* entity = WhiteBox();
  entity->SetProgram(probe);
  entity->SetMaterial(&first);
  entity->GetMaterials()->Add(&first);
  entity->GetMaterials()->Add(nullptr);
  entity->GetMaterials()->Add(&third);
  entity->Update();
  ASSERT_TRUE(entity->Draw());
  float color[4];
  glGetUniformfv((GLuint)probe->GetID(), probe->GetUniformLocation("material[2].color"), color);
  EXPECT_FLOAT_EQ(color[2], 0.75f);
  glGetUniformfv((GLuint)probe->GetID(), probe->GetUniformLocation("material[1].color"), color);
  EXPECT_FLOAT_EQ(color[2], 0.0f);
  glGetUniformfv((GLuint)probe->GetID(), probe->GetUniformLocation("material[0].color"), color);
  EXPECT_FLOAT_EQ(color[0], 0.25f);
  EXPECT_EQ(first.GetFrame(), 1.0f); // the entity's frame time after one update
}

TEST_F(Entities, ColourWithoutMaterialAndSelectionColour)
{
  MOPRA::ENTITY* entity = WhiteBox();
  entity->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("diffuse"));
  entity->SetColor(MOPRA::COLOR(0.2f, 0.6f, 0.4f, 1));
  entity->Update();
  entity->Draw();
  EXPECT_TRUE(PixelIs(128, 128, 0.2f, 0.6f, 0.4f, 1));
  // Depth is cleared along with colour, because the second draw lies at exactly the same depth as
  // the first and a strict depth test would reject it.
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  entity->SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("select"));
  entity->SetSelectionColor(MOPRA::COLOR(1, 0, 1, 1));
  entity->Draw();
  EXPECT_TRUE(PixelIs(128, 128, 1, 0, 1, 1));
  // With true only selected parts pass; a selected part passes with false as well.
  EXPECT_FALSE(entity->PassesSelection(true));
  entity->SetSelected(true);
  EXPECT_TRUE(entity->PassesSelection(true));
  EXPECT_TRUE(entity->PassesSelection(false));
}

// A clone shares mesh and program with its source but gets its own node and skin, so moving one
// does not move the other. The node's name and position are copied.
TEST_F(Entities, CloneSharesTheMeshNotTheNode)
{
  MOPRA::ENTITY* source = WhiteBox();
  source->SetName("hull");
  source->GetNode()->SetName("Model::Hull");
  source->GetNode()->SetPosition(1, 2, 3);
  source->SetSkin(new MOPRA::SKIN());
  source->GetSkin()->SetEntity(source);
  MOPRA::ENTITY* clone = source->Clone();
  EXPECT_EQ(clone->GetMesh(), source->GetMesh());
  EXPECT_EQ(clone->GetProgram(), source->GetProgram());
  EXPECT_EQ(clone->GetName(), "hull");
  ASSERT_NE(clone->GetNode(), nullptr);
  EXPECT_NE(clone->GetNode(), source->GetNode());
  EXPECT_EQ(clone->GetNode()->GetName(), "Model::Hull");
  EXPECT_FLOAT_EQ(clone->GetNode()->GetPosition().z, 3);
  EXPECT_EQ(clone->GetNode()->GetParent(), nullptr);
  ASSERT_NE(clone->GetSkin(), nullptr);
  EXPECT_NE(clone->GetSkin(), source->GetSkin());
  // The copied skin has to refer to the clone; pointing to the source would tie it to the wrong
  // part.
  EXPECT_EQ(clone->GetSkin()->GetEntity(), clone);
  delete source->GetSkin();
  // A part without node gives a clone without node.
  MOPRA::ENTITY* loose = WhiteBox();
  loose->SetNode(nullptr);
  EXPECT_EQ(loose->Clone()->GetNode(), nullptr);
  // The four are source, its clone, loose and its clone. Clones are therefore registered too, and
  // the count holds only if entities from earlier tests are gone.
  EXPECT_EQ(MOPRA::ENTITY::GetRegisteredCount(), 4u);
}
