// Every built-in classic program compiles and links on this driver, and the
// flat ones draw their colours.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

namespace
{
std::string Utf8(GRPSTRING* text)
{
  return text->ConvertToStdString();
}

// A quad over the middle of the window: position, normal, texture coordinates.
class QUAD
{
public:
  QUAD()
  {
    // Eight floats make a vertex of 32 bytes, with the position at byte 0, the normal at 12 and
    // the texture coordinates at 24; the stride and offsets below must follow any change here.
    // Under an identity matrix the corners at +-0.5 cover the middle half of the window in each
    // direction.
    const float vertices[4 * 8] = {
      -0.5f, -0.5f, 0, 0, 0, 1, 0, 0, //
      0.5f,  -0.5f, 0, 0, 0, 1, 1, 0, //
      0.5f,  0.5f,  0, 0, 0, 1, 1, 1, //
      -0.5f, 0.5f,  0, 0, 0, 1, 0, 1, //
    };
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GRPGL::CreateVertexArray(&made, vertices, sizeof(vertices), indices, sizeof(indices));
    GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, 32, 0);
    GRPGL::SetVertexAttribPointer(1, 3, GL_FLOAT, false, 32, 12);
    GRPGL::SetVertexAttribPointer(4, 2, GL_FLOAT, false, 32, 24);
  }
  ~QUAD()
  {
    // Unbound first, so that neither the array nor its buffers are deleted while current.
    GRPGL::UnbindVertexArray();
    GRPGL::DeleteBuffer(&made.vertexBuffer);
    GRPGL::DeleteBuffer(&made.indexBuffer);
    GRPGL::DeleteVertexArray(made.vertexArray);
  }
  void Draw()
  {
    GRPGL::BindVertexArray(made.vertexArray);
    GRPGL::DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT);
  }

private:
  // Filled by the constructor with the GL names that the destructor gives back, so a QUAD must die
  // while the GL context still exists.
  GRPGLVERTEXARRAY made;
};

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Gives each test the registered library and a quad of its own. The library is a singleton that
// TearDown leaves alive, so linked programs and the uniform values set on them carry over to the
// next test unless a test deletes the library.
class GrpShaderLibrary : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    library = GRPSHADERLIBRARY::GetInstance();
    library->RegisterBuiltInPrograms();
    // The quad's constructor already makes GL calls, so the base set-up has to run before it.
    quad.reset(new QUAD());
  }
  void TearDown() override { quad.reset(); }
  // Draws the quad with the program and reads the window's centre.
  void DrawCentre(GRPSHADERPROGRAM* program, uint8_t rgba[4])
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GRPSHADERPROGRAM::Use(program);
    // The identity matrix passes the quad's positions through as clip coordinates. Use has to come
    // first: it links the program if needed, and until then the locations are -1.
    program->SetUniformMatrixAt(program->GetLocations().modelviewprojectionMat, IDENTITY);
    quad->Draw();
    GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
  }
  GRPSHADERLIBRARY* library = nullptr;
  std::unique_ptr<QUAD> quad;
};

void ExpectColour(const uint8_t rgba[4], const float expected[4], const std::string& name)
{
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR(rgba[i], std::lround(expected[i] * 255.0f), 1) << name << " channel " << i;
}
} // namespace

TEST_F(GrpShaderLibrary, EveryBuiltInCompilesAndLinks)
{
  // The count is exact, so a test that adds a program must delete the library when it is done.
  ASSERT_EQ(library->GetSize(), 55u);
  for (uint32_t i = 0; i < library->GetSize(); i++)
  {
    GRPSHADERPROGRAM* program = library->Get(i);
    std::string name = Utf8(program->GetName());
    // Registration alone compiles nothing. Asking for the id compiles and links the program, so
    // this must come before the states below are queried.
    int32_t id = program->GetID();
    ASSERT_GT(id, 0) << name;
    for (uint32_t s = 0; s < program->GetShaderCount(); s++)
    {
      GRPSHADER* shader = program->GetShader(s);
      // Starts at 0, so a query that GL rejects, leaving the variable unwritten, reads as not
      // compiled.
      GLint compiled = 0;
      glGetShaderiv(shader->GetID(), GL_COMPILE_STATUS, &compiled);
      EXPECT_TRUE(compiled) << name << (shader->GetStage() == 0 ? " vertex" : " fragment")
                            << " stage:\n"
                            << shader->GetInfoLog().ConvertToStdString();
    }
    GLint linked = 0;
    glGetProgramiv((GLuint)id, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << name << " link:\n" << GRPGL::GetProgramInfoLog((GLuint)id);
    EXPECT_TRUE(program->IsLinked());
  }
}

TEST_F(GrpShaderLibrary, FlatProgramsDrawTheirColours)
{
  const struct
  {
    const char16_t* name;
    float colour[4];
  } flats[] = {
    {u"Blue", {0.3f, 0.3f, 1.0f, 1.0f}},  {u"Red", {1.0f, 0.3f, 0.3f, 1.0f}},
    {u"Green", {0.3f, 1.0f, 0.3f, 1.0f}}, {u"Yellow", {1.0f, 0.6f, 0.2f, 1.0f}},
    {u"Pink", {1.0f, 0.7f, 1.0f, 1.0f}},  {u"Gray", {0.4f, 0.4f, 0.4f, 1.0f}},
    {u"Basic", {1.0f, 1.0f, 1.0f, 1.0f}}, {u"Black", {0.0f, 0.0f, 0.0f, 1.0f}},
  };
  // This gray differs from each colour in the table, so a program that draws nothing fails, even
  // Black, where 51 would be read instead of 0.
  GRPGL::SetClearColor(0.2f, 0.2f, 0.2f, 1.0f);
  for (const auto& flat : flats)
  {
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(flat.name);
    ASSERT_NE(program, nullptr);
    uint8_t rgba[4];
    DrawCentre(program, rgba);
    ExpectColour(rgba, flat.colour, Utf8(program->GetName()));
  }
  GLTESTWINDOW::WritePNG(TestOutPath("classic-flat-yellow.png"));

  // Null discards everything: the clear colour stays.
  uint8_t rgba[4];
  DrawCentre(GRPSHADERLIBRARY::GetProgram(u"Null"), rgba);
  const float clear[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  ExpectColour(rgba, clear, "Null");
  // The clear colour is GL state that outlives the test, and later tests expect black where
  // nothing is drawn.
  GRPGL::SetClearColor(0, 0, 0, 1);
}

TEST_F(GrpShaderLibrary, MaterialAndScreenPrograms)
{
  // Diffuse draws column 0 of materialDataMat.
  GRPSHADERPROGRAM* diffuse = GRPSHADERLIBRARY::GetProgram(u"Diffuse");
  // Makes the program current and its locations known before the material is sent; DrawCentre
  // calls Use again, which changes nothing.
  GRPSHADERPROGRAM::Use(diffuse);
  float material[16] = {0.25f, 0.5f, 0.75f, 1.0f};
  diffuse->SetUniformMatrixAt(diffuse->GetLocations().materialDataMat, material);
  uint8_t rgba[4];
  DrawCentre(diffuse, rgba);
  ExpectColour(rgba, material, "Diffuse");

  // Test is white although its description says "postProcess Show"; its
  // quad lies on the far plane, so the depth test is off for it.
  GRPGL::SetDepthTest(false);
  DrawCentre(GRPSHADERLIBRARY::GetProgram(u"Test"), rgba);
  const float white[4] = {1, 1, 1, 1};
  ExpectColour(rgba, white, "Test");
  // The depth test is global GL state too, so it is put back for the draws that follow.
  GRPGL::SetDepthTest(true);

  // KWidget shows the normal (0, 0, 1) as colour.
  DrawCentre(GRPSHADERLIBRARY::GetProgram(u"KWidget"), rgba);
  const float blue[4] = {0, 0, 1, 1};
  ExpectColour(rgba, blue, "KWidget");
}

TEST_F(GrpShaderLibrary, ProgramSwitchesAreCounted)
{
  GRPSHADERPROGRAM* red = GRPSHADERLIBRARY::GetProgram(u"Red");
  GRPSHADERPROGRAM* blue = GRPSHADERLIBRARY::GetProgram(u"Blue");
  // Blue is made current before the frame begins, so that the first Use of Red is a real switch
  // and the second is a repeat. Only the first one counts.
  GRPSHADERPROGRAM::Use(blue);
  GRPPROFILER::BeginFrame();
  GRPSHADERPROGRAM::Use(red);
  GRPSHADERPROGRAM::Use(red);
  EXPECT_EQ(GRPPROFILER::frame.programSwitches, 1u);
  EXPECT_EQ(GRPSHADERPROGRAM::GetCurrent(), red);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, red->GetID());

  // An override with the current id makes no GL call but counts.
  GRPSHADERPROGRAM::UseOverride(red->GetID());
  EXPECT_EQ(GRPPROFILER::frame.programSwitches, 2u);
  GRPSHADERPROGRAM::UseOverride(blue->GetID());
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, blue->GetID());
  // The overrides changed what GL has bound but not the program that Use recorded, so the restore
  // goes back to Red.
  GRPSHADERPROGRAM::RestoreCurrent();
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, red->GetID());
  // One Use, two overrides and the restore make 4.
  EXPECT_EQ(GRPPROFILER::frame.programSwitches, 4u);

  // Whoever switched through the GL layer, Use makes its program current.
  GRPGL::UseProgram((uint32_t)blue->GetID());
  // Red is still the recorded program here while GL has Blue bound. A shortcut that compared only
  // the recorded program would skip the GL call and leave Blue in use.
  GRPSHADERPROGRAM::Use(red);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, red->GetID());
}

TEST_F(GrpShaderLibrary, SamplersGetTheirUnits)
{
  GRPSHADERPROGRAM* video = GRPSHADERLIBRARY::GetProgram(u"Video");
  // Called for its effect: linking fills in the locations and gives the samplers their units.
  video->GetID();
  const GRPSHADERLOCATIONS& l = video->GetLocations();
  // No sampler has unit -1, so a query that writes nothing cannot pass.
  GLint unit = -1;
  // The array counts from 0 and the uniform names from 1, so entry 2 is textureChannel3.
  ASSERT_NE(l.textureChannel[2], -1);
  glGetUniformiv((GLuint)video->GetID(), l.textureChannel[2], &unit);
  EXPECT_EQ(unit, 2);
  EXPECT_EQ(l.textureChannel[3], -1) << "Video has no textureChannel4";
  GRPSHADERPROGRAM* shadow = GRPSHADERLIBRARY::GetProgram(u"ShadowCasting");
  shadow->GetID();
  // Entry 4 is textureChannel5. Its unit is 8 and not 4, so an entry's number cannot be taken for
  // its texture unit; the shadow test below binds its map to unit 8 for this reason.
  ASSERT_NE(shadow->GetLocations().textureChannel[4], -1);
  glGetUniformiv((GLuint)shadow->GetID(), shadow->GetLocations().textureChannel[4], &unit);
  EXPECT_EQ(unit, 8) << "textureChannel5 reads the depth layer's unit";
  // QUAD feeds its texture coordinates to attribute 4, so the programs have to be linked with the
  // name at that slot.
  EXPECT_EQ(glGetAttribLocation((GLuint)shadow->GetID(), "a_texCoord"), 4);
}

TEST_F(GrpShaderLibrary, ProgramFromSourcesAndFailures)
{
  GRPSHADERPROGRAM program;
  // The vertex stage uses an undeclared name, so it fails at compiling, before any link.
  EXPECT_FALSE(program.CreateFromSources("#version 120\nvoid main() { gl_Position = nonsense; }\n",
                                         "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n"));
  GRPSHADERPROGRAM vertexOnly;
  // Stage 0 is the vertex shader and stage 1 the fragment shader.
  vertexOnly.AddShader(new GRPSHADER(0, "#version 120\nvoid main() { gl_Position = vec4(0.0); }\n"));
  EXPECT_FALSE(vertexOnly.Link());
  // With a stage missing the id stays 0. This differs from two compiled stages that fail to link,
  // where the program keeps an id above 0.
  EXPECT_EQ(vertexOnly.GetID(), 0);

  GRPSHADER* vertex = new GRPSHADER(0, "#version 120\nattribute vec3 a_position;\nvoid main() { gl_Position = "
                                       "vec4(a_position, 1.0); }\n");
  // Compiled by hand first, so that Create receives a shader that already has its GL name.
  ASSERT_TRUE(vertex->Compile());
  uint32_t compiledID = vertex->GetID();
  GRPSHADERPROGRAM made;
  ASSERT_TRUE(made.Create(vertex, new GRPSHADER(1, "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n"),
                          "made"));
  EXPECT_EQ(vertex->GetID(), compiledID) << "a compiled shader is not compiled again";
  EXPECT_EQ(vertex->GetInfoLog().ConvertToStdString(), "Success");
  EXPECT_STREQ(made.GetDescription(), "made");
}

namespace
{
// Links fail: the fragment stage reads a varying the vertex stage never writes.
const char* const UNFED_VERTEX = "#version 120\nattribute vec3 a_position;\n"
                                 "void main() { gl_Position = vec4(a_position, 1.0); }\n";
// The test below searches the logged message for v_unfed, so the name here and the one there must
// stay the same.
const char* const UNFED_FRAGMENT = "#version 120\nvarying vec4 v_unfed;\nvoid main() { gl_FragColor = v_unfed; }\n";
} // namespace

TEST_F(GrpShaderLibrary, FailedLinkAnswersFalseLogsOnceAndIsNotTriedAgain)
{
  // Starts before the first link, so that the messages of both programs are caught.
  LOGCAPTURE log;
  GRPSHADERPROGRAM made;
  EXPECT_FALSE(made.CreateFromSources(UNFED_VERTEX, UNFED_FRAGMENT));
  // Unlike the program above, this one is not linked yet; the first GetID in the loop does it and
  // logs the failure.
  GRPSHADERPROGRAM* listed = library->CreateProgram(u"Unfed", UNFED_VERTEX, UNFED_FRAGMENT);
  GRPSHADERPROGRAM* red = GRPSHADERLIBRARY::GetProgram(u"Red");
  for (GRPSHADERPROGRAM* program : {&made, listed})
  {
    int32_t id = program->GetID();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(program->IsLinked());
    // Starts at 1, because 0 is the expected answer and an unwritten variable must not pass for
    // it.
    GLint status = 1;
    glGetProgramiv((GLuint)id, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, 0);
    // Frame after frame: the same GL program, no new link.
    for (int frame = 0; frame < 3; frame++)
    {
      // Going to Red in between makes each Use of the failed program a new request and not a
      // repeat of the last one.
      GRPSHADERPROGRAM::Use(red);
      EXPECT_EQ(GRPSHADERPROGRAM::Use(program), 0);
      EXPECT_EQ(program->GetID(), id);
    }
    EXPECT_FALSE(program->Link());
    EXPECT_EQ(program->GetID(), id);
    // GL raises an error when glUseProgram is given a program that did not link. No error here
    // shows that Use answered 0 without passing the id on.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
  // One line for each of the two programs, however often they were used, asked for their id or
  // told to link again.
  EXPECT_EQ(log.CountFrom("GRPSHADERPROGRAM::Link"), 2u);
  ASSERT_FALSE(log.GetLines().empty());
  // A driver's link log can run over several lines. The message has to be a single line and still
  // name the varying at fault.
  const std::string& message = log.GetLines().back().message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_NE(message.find("v_unfed"), std::string::npos) << message;
  // The next test finds the library as registration leaves it.
  GRPSHADERLIBRARY::DeleteInstance();
}

TEST_F(GrpShaderLibrary, DeletedLibraryLeavesNoGLPrograms)
{
  // The names are collected first, since the programs cannot be asked once the library is gone.
  // GetID also links each one, so there is a GL program to look for.
  std::vector<GLuint> ids;
  for (uint32_t i = 0; i < library->GetSize(); i++)
    ids.push_back((GLuint)library->Get(i)->GetID());
  // GL only marks a program for deletion while it is in use, and glIsProgram stays true for it
  // until then. Keeping the last one current checks that deleting the library also takes it out of
  // use.
  GRPSHADERPROGRAM::Use(library->Get(library->GetSize() - 1));
  GRPSHADERLIBRARY::DeleteInstance();
  for (GLuint id : ids)
    EXPECT_FALSE(glIsProgram(id)) << id;
  // The next program made is used in GL, though it may get a deleted name.
  library = GRPSHADERLIBRARY::GetInstance();
  // A new library starts empty, so the built-ins have to be registered again before Red can be
  // found.
  library->RegisterBuiltInPrograms();
  uint8_t rgba[4];
  DrawCentre(GRPSHADERLIBRARY::GetProgram(u"Red"), rgba);
  const float red[4] = {1.0f, 0.3f, 0.3f, 1.0f};
  ExpectColour(rgba, red, "Red after a new library");
}

namespace
{
// Leaves alpha out and allows two steps of 255, because these colours come out of longer shader
// arithmetic on 8-bit texels.
void ExpectRGB(const uint8_t rgba[4], const float expected[3], const std::string& name)
{
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(rgba[i], std::lround(expected[i] * 255.0f), 2) << name << " channel " << i;
}

// Material columns: diffuse, specular, emissive, (shininess, diffuse factor, -, bump).
const float MATERIAL[16] = {0.5f, 0.25f, 0.5f, 1.0f, 0.2f, 0.2f, 0.2f, 0.0f,
                            0.1f, 0.0f,  0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
// The quad two units in front of the eye; light 0 at the eye with
// attenuation (constant 1, linear 0, quadratic 0, intensity 0.5).
const float MODELVIEW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
// Column 0 is the light's position and column 1 its attenuation.
const float LIGHT_DATA[16] = {0, 0, 0, 1, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
// White in columns 1 and 2 scales no channel, so the expected colours below hold only material,
// texture and geometry factors.
const float LIGHT_COLOR[16] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
} // namespace

TEST_F(GrpShaderLibrary, TexturedAndScreenProgramsComputeTheirColours)
{
  const uint8_t texel[4] = {51, 102, 153, 204}; // (0.2, 0.4, 0.6, 0.8)
  uint32_t texture = GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, texel);
  // Limited-range BT.601 (the "Video" program's own matrix until the video
  // pass sends another): y = (Y - 16) / 219, c = (C - 128) / 224.
  const uint8_t y = 128, u = 153, v = 102;
  uint32_t planes[3] = {GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 8, &y),
                        GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 8, &u),
                        GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 8, &v)};
  // The plane bytes put through the formula above: 128 - 16 = 112, 153 - 128 = 25 and 102 - 128 =
  // -26.
  const float Y = 112.0f / 219.0f, U = 25.0f / 224.0f, V = -26.0f / 224.0f;
  // Worked from the texel (0.2, 0.4, 0.6, 0.8): TextureColor blends by the texel's alpha, so red
  // is 0.8 x 0.2 + 0.2 x 1 = 0.36. The text program scales the material by the texel's red, so
  // green is 0.5 x 0.2 = 0.1. Invert gives 1 - 0.2 = 0.8. The hdr program raises 1 - exp(-0.2),
  // about 0.181, to the power 2, about 0.033.
  const struct
  {
    const char16_t* name;
    float material[4]; // column 0 of materialDataMat
    float intensity;   // materialDataMat[3][1]
    float gamma;
    float expected[3];
  } cases[] = {
    {u"Texture", {1, 1, 1, 1}, 1.0f, 0, {0.2f, 0.4f, 0.6f}},
    {u"TextureColor", {1, 0, 0, 1}, 1.0f, 0, {0.36f, 0.32f, 0.48f}},
    {u"text", {1, 0.5f, 1, 1}, 1.0f, 0, {0.2f, 0.1f, 0.2f}},
    {u"Invert", {1, 1, 1, 1}, 1.0f, 0, {0.8f, 0.6f, 0.4f}},
    {u"hdr", {1, 1, 1, 1}, 1.0f, 2.0f, {0.032861f, 0.108690f, 0.203571f}},
    {u"Video", {1, 1, 1, 1}, 1.0f, 0, {Y + 1.402f * V, Y - 0.344136f * U - 0.714136f * V, Y + 1.772f * U}},
  };
  GRPGL::SetDepthTest(false);
  for (const auto& c : cases)
  {
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(c.name);
    ASSERT_NE(program, nullptr);
    // Compared as strings, since == on the two pointers would compare addresses.
    bool video = std::u16string(c.name) == u"Video";
    // Video reads one plane from each of units 0 to 2; the other programs find the same texture on
    // all three.
    for (int i = 0; i < 3; i++)
      GRPGL::BindTexture((uint32_t)i, GL_TEXTURE_2D, video ? planes[i] : texture);
    GRPSHADERPROGRAM::Use(program);
    float material[16] = {c.material[0], c.material[1], c.material[2], c.material[3]};
    // The matrix is stored by columns, so column 3, row 1 is element 3 x 4 + 1 = 13.
    material[13] = c.intensity;
    program->SetUniformMatrixAt(program->GetLocations().materialDataMat, material);
    program->SetUniformFloat("exposure", 1.0f);
    program->SetUniformFloat("gamma", c.gamma);
    uint8_t rgba[4];
    DrawCentre(program, rgba);
    ExpectRGB(rgba, c.expected, Utf8(program->GetName()));
  }

  // Diffuse alpha times intensity below one half: Texture discards.
  GRPSHADERPROGRAM* textured = GRPSHADERLIBRARY::GetProgram(u"Texture");
  GRPGL::BindTexture(0, GL_TEXTURE_2D, texture);
  GRPSHADERPROGRAM::Use(textured);
  float faint[16] = {1, 1, 1, 1};
  // With the texel's alpha this makes 0.8 x 1 x 0.5 = 0.4, below the limit. The table's row at
  // intensity 1 made 0.8 and was drawn.
  faint[13] = 0.5f;
  textured->SetUniformMatrixAt(textured->GetLocations().materialDataMat, faint);
  uint8_t rgba[4];
  DrawCentre(textured, rgba);
  const float black[3] = {0, 0, 0};
  ExpectRGB(rgba, black, "Texture at half intensity");

  GRPGL::SetDepthTest(true);
  GRPGL::DeleteTexture(texture);
  for (uint32_t plane : planes)
    GRPGL::DeleteTexture(plane);
}

TEST_F(GrpShaderLibrary, LitProgramsFollowTheLightingModel)
{
  const uint8_t texel[4] = {51, 102, 153, 204};
  uint32_t texture = GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, texel);
  // Per vertex (DOTDiff): at each corner (+-0.5, +-0.5, -2) the light
  // direction meets the normal at 2 / sqrt(4.5) and the reflection meets
  // the eye direction at 3.5 / 4.5; attenuation 0.5. Diffuse folded in:
  // 0.5 x 0.9428 x diffuse + 0.2 x 0.5 x 0.7778 + emissive.
  const float lambert = 0.5f * 2.0f / std::sqrt(4.5f), highlight = 0.1f * 3.5f / 4.5f;
  // Per fragment Blinn-Phong (DOT3PerFragment) at the centre: lambert 0.5 x
  // diffuse (the attenuation once) times the texture; the specular term has
  // no attenuation.
  const struct
  {
    const char16_t* name;
    // Red of DOTDiff is 0.4714 x 0.5 + 0.0778 + 0.1 = 0.4135, about 105 of 255. In DOT3PerFragment
    // the 0.3 added to red is specular 0.2 plus emissive 0.1; green and blue have no emissive part
    // and add 0.2.
    float expected[3];
  } cases[] = {
    {u"DOTDiff", {lambert * 0.5f + highlight + 0.1f, lambert * 0.25f + highlight, lambert * 0.5f + highlight}},
    {u"DOT3PerFragment", {0.25f * 0.2f + 0.3f, 0.125f * 0.4f + 0.2f, 0.25f * 0.6f + 0.2f}},
  };
  for (const auto& c : cases)
  {
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(c.name);
    ASSERT_NE(program, nullptr);
    GRPGL::BindTexture(0, GL_TEXTURE_2D, texture);
    GRPSHADERPROGRAM::Use(program);
    const GRPSHADERLOCATIONS& l = program->GetLocations();
    program->SetUniformMatrixAt(l.materialDataMat, MATERIAL);
    // Only the lighting sees the quad two units away. DrawCentre still sends an identity
    // modelview-projection, so the quad covers the same pixels as in the other tests.
    program->SetUniformMatrixAt(l.modelviewMat, MODELVIEW);
    program->SetUniformMatrixAt(l.normalMat, IDENTITY); // MODELVIEW only moves
    program->SetUniformMatricesAt(l.lightDataMatrix, 1, LIGHT_DATA);
    program->SetUniformMatricesAt(l.lightColorMatrix, 1, LIGHT_COLOR);
    uint8_t rgba[4];
    DrawCentre(program, rgba);
    ExpectRGB(rgba, c.expected, Utf8(program->GetName()));
  }
  GRPGL::DeleteTexture(texture);
}

TEST_F(GrpShaderLibrary, ShadowFactorAveragesNineTaps)
{
  // Light-space depth of the quad is 0.5; a shadow map of depth 1 lets all
  // nine taps through (s = 1: never brighter than unshadowed), one of depth
  // 0 none (s = 0.9 / 9).
  const float lambert = 0.5f * 2.0f / std::sqrt(4.5f);
  const struct
  {
    uint8_t depth;
    // In full shadow red is 0.4714 x 0.5 x 0.1, about 6 of 255, which the tolerance of 2 still
    // tells from black; unshadowed it is about 60.
    float s;
  } cases[] = {{255, 1.0f}, {0, 0.9f / 9.0f}};
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse");
  ASSERT_NE(program, nullptr);
  for (const auto& c : cases)
  {
    const uint8_t texel[4] = {c.depth, c.depth, c.depth, 255};
    uint32_t shadowMap = GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, texel);
    // Unit 8 is the one that the sampler textureChannel5 reads.
    GRPGL::BindTexture(8, GL_TEXTURE_2D, shadowMap);
    GRPSHADERPROGRAM::Use(program);
    const GRPSHADERLOCATIONS& l = program->GetLocations();
    program->SetUniformMatrixAt(l.materialDataMat, MATERIAL);
    program->SetUniformMatrixAt(l.modelviewMat, MODELVIEW);
    program->SetUniformMatrixAt(l.normalMat, IDENTITY); // MODELVIEW only moves
    program->SetUniformMatrixAt(l.modelMat, IDENTITY);
    // Under identity the quad's z of 0 becomes the depth 0 x 0.5 + 0.5 = 0.5, halfway between the
    // two maps.
    program->SetUniformMatrixAt(l.lightSpaceMatrix, IDENTITY);
    program->SetUniformMatricesAt(l.lightDataMatrix, 1, LIGHT_DATA);
    program->SetUniformMatricesAt(l.lightColorMatrix, 1, LIGHT_COLOR);
    program->SetUniformVector2At(l.textureSize[5], 1, 1);
    // Tiny against the 0.5 that separates the quad from either map, so the bias does not decide a
    // tap.
    program->SetUniformFloat("bias", 0.005f);
    uint8_t rgba[4];
    DrawCentre(program, rgba);
    // This program adds neither the highlight nor the emissive part that DOTDiff has, so the
    // shadow factor scales the whole colour.
    const float expected[3] = {lambert * 0.5f * c.s, lambert * 0.25f * c.s, lambert * 0.5f * c.s};
    ExpectRGB(rgba, expected, "ShadowCastingDiffuse depth " + std::to_string(c.depth));
    GRPGL::DeleteTexture(shadowMap);
  }
}

TEST_F(GrpShaderLibrary, SkinnedProgramsDrawThroughTheBonePalette)
{
  // Without bone attributes GL feeds indices (0, 0, 0, 1) and weights
  // (0, 0, 0, 1): bone 1 alone places the vertex.
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(u"SkinningBasic");
  ASSERT_NE(program, nullptr);
  GRPSHADERPROGRAM::Use(program);
  const GRPSHADERLOCATIONS& l = program->GetLocations();
  // Room for bones 0 and 1. Bone 1 is the one the default attributes pick, so a palette of one
  // matrix would leave it unset.
  float bones[32];
  for (int i = 0; i < 2; i++)
    std::copy(IDENTITY, IDENTITY + 16, bones + 16 * i);
  program->SetUniformMatricesAt(l.boneMatrices, 2, bones);
  program->SetUniformMatricesAt(l.bonePoseMatrices, 2, bones);
  program->SetUniformMatrixAt(l.boneRootMatrix, IDENTITY);
  program->SetUniformMatrixAt(l.materialDataMat, MATERIAL);
  uint8_t rgba[4];
  DrawCentre(program, rgba);
  // The first three floats of MATERIAL are its diffuse colour, which this program draws unlit.
  ExpectRGB(rgba, MATERIAL, "SkinningBasic");

  // A bone that moves the quad away leaves the centre clear.
  float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  // Replaces bone 1 alone. Element 12 is the x translation, so the quad now spans 4.5 to 5.5,
  // outside the clip range of -1 to 1.
  program->SetUniformMatrixAt(program->GetUniformLocation("boneMatrices[1]"), moved);
  DrawCentre(program, rgba);
  const float black[3] = {0, 0, 0};
  ExpectRGB(rgba, black, "SkinningBasic, bone moved");
}
