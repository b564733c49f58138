// Textures, materials and render targets in a real context: textured quads
// drawn into the hidden test window and read back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <stb/stb_image.h>

#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grprendertarget.h"
#include "graphics/grptexture.h"
#include "images/base64.h"
#include "images/grpimage.h"
#include "tests/graphics/framesimage.h"
#include "tests/support/gltestwindow.h"

namespace
{
// The corner positions double as texture coordinates: -1 to 1 becomes 0 to 1, so the corner (-1,
// -1) reads uv (0, 0). With the pixels stored bottom row first, the picture therefore stands
// upright in the window, and no matrix is needed.
const char* QUAD_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 a_position;
out vec2 uv;
void main()
{
  uv = a_position * 0.5 + 0.5;
  gl_Position = vec4(a_position, 0.0, 1.0);
})";

// Unit 0 on the left half, unit 2 on the right half.
const char* TWO_UNITS_FRAGMENT = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D textureChannel1;
uniform sampler2D textureChannel3;
void main()
{
  colour = uv.x < 0.5 ? texture(textureChannel1, vec2(uv.x * 2.0, uv.y))
                      : texture(textureChannel3, vec2(uv.x * 2.0 - 1.0, uv.y));
})";

// The cube map seen along +X, -X, +Y, -Y, +Z, -Z in six columns.
const char* CUBE_FRAGMENT = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform samplerCube cube;
void main()
{
  int face = int(uv.x * 6.0);
  vec3 d[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1), vec3(0, 0, -1));
  colour = texture(cube, d[clamp(face, 0, 5)]);
})";

// Paints column 0 of the matrix over the whole quad. Using one column is enough to keep the
// uniform active, so all 16 values can be read back from the program.
const char* DATA_FRAGMENT = R"(#version 330 core
out vec4 colour;
uniform mat4 materialDataMat;
void main()
{
  colour = materialDataMat[0];
})";

// Builds a program from QUAD_VERTEX and the given fragment shader and leaves it in use, so the
// caller can set its samplers straight away. A stage that fails to compile marks the test as
// failed with the info log but does not stop it. The caller deletes the program.
uint32_t Compile(const char* fragment)
{
  uint32_t program = GRPGL::CreateProgram();
  uint32_t stages[2] = {GRPGL::CreateShader(GL_VERTEX_SHADER), GRPGL::CreateShader(GL_FRAGMENT_SHADER)};
  GRPGL::ShaderSource(stages[0], QUAD_VERTEX);
  GRPGL::ShaderSource(stages[1], fragment);
  for (uint32_t stage : stages)
  {
    EXPECT_TRUE(GRPGL::CompileShader(stage)) << GRPGL::GetShaderInfoLog(stage);
    GRPGL::AttachShader(program, stage);
  }
  // An attribute's location is fixed when the program is linked, so this has to come before
  // LinkProgram. It names the same location 0 as the shader's layout qualifier and the pointer set
  // up in DrawQuad.
  glBindAttribLocation(program, 0, "a_position");
  GRPGL::LinkProgram(program);
  GRPGL::UseProgram(program);
  return program;
}

// A quad covering the whole viewport.
void DrawQuad()
{
  // Made on the first call and kept for all later ones, so every test that draws has to run in the
  // same GL context.
  static uint32_t vertexArray = 0;
  static uint32_t buffer = 0;
  if (!vertexArray)
  {
    // Two triangles sharing the diagonal from bottom left to top right, both counterclockwise: six
    // corners of two floats each.
    const float corners[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    vertexArray = GRPGL::GenVertexArray();
    GRPGL::BindVertexArray(vertexArray);
    GRPGL::GenBuffer(&buffer);
    GRPGL::BindBuffer(GL_ARRAY_BUFFER, buffer);
    GRPGL::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // The vertex array records the buffer bound at this moment, so both must be bound before this
    // call. The stride of 8 bytes is two floats of 4 bytes.
    GRPGL::SetVertexAttribPointer(0, 2, GL_FLOAT, false, 8, 0);
    GRPGL::EnableVertexAttrib(0);
  }
  // Every draw covers the last one.
  GRPGL::SetDepthTest(false);
  // Bound again on every call, because code run between two draws may have bound another vertex
  // array.
  GRPGL::BindVertexArray(vertexArray);
  GRPGL::DrawArrays(GL_TRIANGLES, 6);
}

// Compares one pixel of the window with a colour. The tolerance of 2 per channel absorbs rounding,
// such as 0.5 * 255 = 127.5 being stored as 127 or 128. Alpha is not compared.
void ExpectPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, const char* what)
{
  uint8_t rgba[4];
  GLTESTWINDOW::ReadPixel(x, y, rgba);
  EXPECT_NEAR(rgba[0], r, 2) << what << " at " << x << "," << y;
  EXPECT_NEAR(rgba[1], g, 2) << what << " at " << x << "," << y;
  EXPECT_NEAR(rgba[2], b, 2) << what << " at " << x << "," << y;
}

// A texture of w x h RGBA pixels (bottom row first), nearest filtering.
GRPTEXTURE* MakeTexture(int w, int h, const std::vector<uint8_t>& rgba, int bytes = 4)
{
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->Create(rgba.data(), rgba.size(), w, h, bytes, bytes * 8, 0);
  // With nearest filtering each texel is a flat block of colour, so a test may sample anywhere
  // inside it and not only at its centre.
  texture->SetLinearFilter(false);
  return texture;
}

const int W = GLTESTWINDOW::WIDTH;
const int H = GLTESTWINDOW::HEIGHT;

// Keeps the tests independent of each other: the GL layer's filter setting is noted before a test
// and put back after it, and the material library is deleted so that no texture or material name
// is carried over.
class TEXTUREGL : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    linearFilter = GRPGL::GetTextureFilter();
  }
  // A texture's upload leaves its filter as the GL layer's setting.
  void TearDown() override
  {
    GRPMATERIALLIBRARY::DelInstance();
    GRPGL::SetTextureFilter(linearFilter);
  }
  bool linearFilter = true;
};
} // namespace

// Creating a texture only keeps its pixels in memory; the GL texture appears with the first Bind.
// Both samplers read unit 0 here, so the picture is drawn twice, once in each half of the window.
TEST_F(TEXTUREGL, TexturedQuadUploadsOnFirstBind)
{
  // 2 x 2: red, green (bottom row), blue, white (top row).
  GRPTEXTURE* texture = MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  GRPMATERIALLIBRARY::GetInstance()->AddTexture(texture);
  EXPECT_FALSE(texture->IsUploaded());
  uint32_t program = Compile(TWO_UNITS_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel1"), 0);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel3"), 0);
  EXPECT_TRUE(texture->Bind(0));
  EXPECT_TRUE(texture->IsUploaded());
  // One GL texture for each frame, and this picture has a single frame.
  EXPECT_EQ(texture->GetGLTextures()->size, 1u);
  DrawQuad();
  GLTESTWINDOW::WritePNG(TestOutPath("texture_quad.png"));
  // W / 8 is uv.x 0.125, which the shader doubles to 0.25: the middle of the left texel. 3 * W / 8
  // gives 0.75, the middle of the right one. H / 4 and 3 * H / 4 hit the two rows in the same way.
  ExpectPixel(W / 8, H / 4, 255, 0, 0, "bottom left");
  ExpectPixel(3 * W / 8, H / 4, 0, 255, 0, "bottom right");
  ExpectPixel(W / 8, 3 * H / 4, 0, 0, 255, "top left");
  ExpectPixel(3 * W / 8, 3 * H / 4, 255, 255, 255, "top right");
  GRPGL::DeleteProgram(program);
}

// GL may hand out a deleted name again. If the unit table kept the old name, a new texture with
// the same name could be taken for one already bound.
TEST_F(TEXTUREGL, DeletedTexturesLeaveTheUnitTable)
{
  GRPTEXTURE* texture = MakeTexture(1, 1, {255, 0, 0, 255});
  GRPMATERIALLIBRARY::GetInstance()->AddTexture(texture);
  ASSERT_TRUE(texture->Bind(3));
  uint32_t name = texture->GetGLTexture();
  ASSERT_EQ(GRPGL::GetState().units[3].texture2D, name);
  texture->DeleteGLTextures();
  // The GL layer unbound it.
  EXPECT_EQ(GRPGL::GetState().units[3].texture2D, 0u);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_FALSE(texture->IsUploaded());
  // The list was emptied: the next use uploads anew.
  EXPECT_EQ(texture->GetGLTextures()->size, 1u);
  // Asking for the list is what uploaded the texture again, so the check that it is not uploaded
  // has to stand before that call.
  EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(TEXTUREGL, BindToAMissingUnitLeavesOtherTexturesAlone)
{
  // Layer types come from files: a unit the context lacks must not upload
  // into the texture bound on the active unit.
  GRPTEXTURE* red = MakeTexture(1, 1, {255, 0, 0, 255});
  GRPTEXTURE* green = MakeTexture(1, 1, {0, 255, 0, 255});
  GRPMATERIALLIBRARY::GetInstance()->AddTexture(red);
  GRPMATERIALLIBRARY::GetInstance()->AddTexture(green);
  uint32_t program = Compile(TWO_UNITS_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel1"), 0);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel3"), 0);
  // Puts red on unit 0 and leaves that unit active, which is the state in which a misdirected
  // upload would do harm.
  red->Bind(0);
  // One hundred past the number of units, so out of range in any context. The texture is still
  // expected to upload.
  green->Bind(GRPGL::GetUnitCount() + 100);
  EXPECT_TRUE(green->IsUploaded());
  // Had green's pixels gone into red's GL texture, this bind would still name red's texture but
  // the quad would come out green.
  red->Bind(0);
  DrawQuad();
  ExpectPixel(W / 4, H / 2, 255, 0, 0, "texture on unit 0");
  GRPGL::DeleteProgram(program);
}

// GL's default unpack alignment of 4 would step from row to row by 12 bytes. The second row would
// then be read from byte 12 instead of byte 9 and run past the 18 bytes given.
TEST_F(TEXTUREGL, ThreeBytePixelsOfAnOddWidth)
{
  // 3 x 2 RGB rows of 9 bytes: uploaded with unpack alignment 1.
  GRPTEXTURE* texture = MakeTexture(3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255}, 3);
  GRPMATERIALLIBRARY::GetInstance()->AddTexture(texture);
  uint32_t program = Compile(TWO_UNITS_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel1"), 0);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel3"), 0);
  texture->Bind(0);
  DrawQuad();
  // W / 12 is doubled to 1/6, the middle of the first of three texels, and 5 * W / 12 to 5/6, the
  // middle of the third. The top row's third pixel comes from the last three bytes, so it shows
  // whether the second row was read from the right place.
  ExpectPixel(W / 12, H / 4, 255, 0, 0, "first");
  ExpectPixel(5 * W / 12, H / 4, 0, 0, 255, "third");
  ExpectPixel(5 * W / 12, 3 * H / 4, 255, 0, 255, "top third");
  GRPGL::DeleteProgram(program);
}

// Follows a material from its name to the screen: selecting it binds each layer's texture to the
// unit of the layer's type, the diffuse one to unit 0 and the normal one to unit 2. The unit table
// and the drawn halves are checked separately, since the table is only the GL layer's own record.
TEST_F(TEXTUREGL, MaterialBindsLayersToTheirUnits)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPTEXTURE* diffuse = MakeTexture(1, 1, {255, 0, 0, 255});
  GRPTEXTURE* normal = MakeTexture(1, 1, {0, 0, 255, 255});
  diffuse->SetName(u"diffuse");
  library->AddTexture(diffuse);
  library->AddTexture(normal);
  GRPMATERIAL* material = library->CreateMaterial(u"two layers");
  material->AddLayer(GRPMATERIAL_LAYER_DIFFUSE, diffuse);
  material->AddLayer(GRPMATERIAL_LAYER_NORMAL, normal);

  uint32_t program = Compile(TWO_UNITS_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel1"), 0);
  // Unlike in the other tests, the second sampler reads unit 2, so the right half shows the normal
  // layer.
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel3"), 2);
  EXPECT_EQ(library->SelectMaterial(u"two layers"), material);
  EXPECT_EQ(GRPMATERIAL::GetCurrentBinding(), material);
  const GRPGLSTATE& state = GRPGL::GetState();
  EXPECT_EQ(state.units[0].texture2D, diffuse->GetGLTexture());
  EXPECT_EQ(state.units[2].texture2D, normal->GetGLTexture());
  DrawQuad();
  GLTESTWINDOW::WritePNG(TestOutPath("material_layers.png"));
  ExpectPixel(W / 4, H / 2, 255, 0, 0, "unit 0");
  ExpectPixel(3 * W / 4, H / 2, 0, 0, 255, "unit 2");
  GRPGL::DeleteProgram(program);
}

// Sets every material value to a distinct number where it can, uploads the matrix and reads it
// back from the program, then draws column 0 to show that the shader sees it too.
TEST_F(TEXTUREGL, MaterialDataMatrixReachesTheProgram)
{
  uint32_t program = Compile(DATA_FRAGMENT);
  int location = GRPGL::GetUniformLocation(program, "materialDataMat");
  ASSERT_GE(location, 0);
  GRPMATERIAL material;
  GRPMATERIALATTRIBUTES* a = material.GetAttributes();
  a->SetDiffuseColor(GRPCOLOR(0.5f, -0.25f, 1.0f, 1.0f));
  a->SetSpecularColor(GRPCOLOR(1.0f, 0.5f, 0.25f, 1.0f));
  a->SetEmissiveColor(GRPCOLOR(0.1f, 0.2f, 0.3f, 1.0f));
  a->SetShininess(4.0f);
  a->SetSpecularFactor(2.0f);
  a->SetBumpFactor(0.75f);
  a->SetOpacity(0.5f);
  a->SetDiffuseFactor(0.8f);
  a->UploadToLocation(0.5f, location);
  float m[16];
  glGetUniformfv(program, location, m);
  // The usual normalisation of a specular lobe, (shininess + 2) / 2 pi, times the specular factor:
  // 6 / 6.2831855 * 2 is about 1.91.
  const float c = (4.0f + 2.0f) / 6.2831855f * 2.0f;
  // Column by column, four values each. The diffuse green of -0.25 arrives as 0, so negative
  // colours are clamped. Column 1 is the specular colour (1, 0.5, 0.25) scaled by c.
  const float expected[16] = {0.5f, 0.0f, 1.0f, 0.5f, c, c * 0.5f, c * 0.25f, 1,
                              0.1f, 0.2f, 0.3f, 1,   4, 0.4f,      c,         0.75f};
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(m[i], expected[i], 1e-5f) << "element " << i;
  DrawQuad();
  ExpectPixel(W / 2, H / 2, 128, 0, 255, "column 0");
  GRPGL::DeleteProgram(program);
}

TEST_F(TEXTUREGL, DepthLayerUploadsAsDepth)
{
  GRPTEXTURE texture;
  ASSERT_TRUE(texture.Create(nullptr, 0, 16, 8, 2, 16, GRPMATERIAL_LAYER_DEPTH));
  uint32_t name = texture.GetGLTexture();
  ASSERT_NE(name, GRPTEXTURE_NONAME);
  // The level query below reads the texture bound on the active unit, so the texture has to be
  // bound first.
  GRPGL::BindTexture(0, GL_TEXTURE_2D, name);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  // The number of depth bits may differ between drivers, so any of the four depth formats will do;
  // a colour format fails.
  EXPECT_TRUE(format == GL_DEPTH_COMPONENT || format == GL_DEPTH_COMPONENT24 || format == GL_DEPTH_COMPONENT32F ||
              format == GL_DEPTH_COMPONENT16)
    << std::hex << format;
}

TEST_F(TEXTUREGL, EnvironmentLayerNeverUploadsFromMemory)
{
  GRPTEXTURE texture;
  texture.Create(nullptr, 0, 4, 4, 4, 32, GRPMATERIAL_LAYER_ENVIRONMENT);
  EXPECT_FALSE(texture.Upload());
  EXPECT_FALSE(texture.IsUploaded());
  // A bind tries again and binds nothing it has not got.
  EXPECT_TRUE(texture.Bind(5));
}

// Each face is filled with one value, 40 for the first up to 240 for the last, so a swapped face
// shows at once and filtering makes no difference.
TEST_F(TEXTUREGL, CubeFacesOfOneAndTwoBytePixels)
{
  // Faces upload in the format their pixel size gives, never as RGBA bytes.
  struct CASE
  {
    int bytes;
    // A driver may report either the unsized or the sized name of the format, so each case accepts
    // both.
    GLint formats[2];
  } cases[] = {{1, {GL_RED, GL_R8}}, {2, {GL_RG, GL_RG8}}};
  uint32_t program = Compile(CUBE_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "cube"), 0);
  for (const CASE& c : cases)
  {
    GRPTEXTURE texture;
    ASSERT_TRUE(texture.CreateCube(4, 4, c.bytes, 8, 0));
    for (int face = 0; face < 6; face++)
      memset(texture.GetFramePixels(face), 40 * (face + 1), 16 * c.bytes);
    uint32_t name = texture.GetGLTexture();
    ASSERT_NE(name, GRPTEXTURE_NONAME);
    GRPGL::BindTexture(0, GL_TEXTURE_CUBE_MAP, name);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_TRUE(format == c.formats[0] || format == c.formats[1]) << c.bytes << " bytes: " << std::hex << format;
    texture.Bind(0);
    DrawQuad();
    for (int face = 0; face < 6; face++)
    {
      uint8_t v = (uint8_t)(40 * (face + 1));
      // The middle of the face's column: W / 12 for face 0, 11 * W / 12 for face 5. One-byte
      // pixels fill red only, two-byte pixels red and green, and GL reads the channels a format
      // lacks as 0.
      ExpectPixel(W * (2 * face + 1) / 12, H / 2, v, c.bytes > 1 ? v : 0, 0, "cube face");
    }
  }
  GRPGL::DeleteProgram(program);
}

// Plays three frames through a node and a material as a draw would, first looping and then once.
TEST_F(TEXTUREGL, AnimatedTextureStepsThroughItsFrames)
{
  FRAMESIMAGE image({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  GRPTEXTURE* texture = new GRPTEXTURE();
  ASSERT_TRUE(texture->CreateFromImage(&image, 0));
  EXPECT_EQ(texture->GetFrameCount(), 3);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPMATERIAL* material = library->CreateMaterialFromTexture(texture);
  uint32_t program = Compile(TWO_UNITS_FRAGMENT);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel1"), 0);
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "textureChannel3"), 0);

  // The draw-time sequence: the node's texture animation time picks the frame.
  GRPNODE node;
  node.SetMaterial(material);
  node.SetTextureAnimationStep(1.0f);
  // One step before the start, so that the first Update brings the time to 0 and the first draw
  // shows frame 0, red. Five steps then give the frames 0, 1, 2, 0, 1.
  node.SetTextureAnimationTime(-1.0f);
  const uint8_t expected[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {0, 255, 0}};
  for (int step = 0; step < 5; step++)
  {
    node.Update();
    // The frame has to be set before Select, which binds the texture of the frame that is current
    // at that moment.
    material->SetLayerFrame(node.GetTextureAnimationTime(), node.GetTextureAnimationLoops() != 0);
    material->Select();
    DrawQuad();
    ExpectPixel(W / 4, H / 2, expected[step][0], expected[step][1], expected[step][2], "looping frame");
  }
  EXPECT_EQ(texture->GetGLTextures()->size, 3u);

  // A one-shot animation stops at its last frame and reports it once.
  texture->SetLoop(false);
  // Frame 1 of 0 to 2 is not the end yet. Time 2.0 reaches the last frame and sets the finished
  // flag, which the first IsAnimationFinished returns and clears.
  material->SetLayerFrame(1.0f, false);
  EXPECT_FALSE(material->IsAnimationFinished());
  material->SetLayerFrame(2.0f, false);
  material->Select();
  DrawQuad();
  ExpectPixel(W / 4, H / 2, 0, 0, 255, "last frame");
  EXPECT_TRUE(material->IsAnimationFinished());
  EXPECT_FALSE(material->IsAnimationFinished());
  GRPGL::DeleteProgram(program);
}
