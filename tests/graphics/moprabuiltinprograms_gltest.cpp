/*
 * Checks the registered shader programs against a live GL context, and how a program record
 * rebuilds, reports compile errors and takes uniform values. The first fixture registers the
 * programs once for its whole suite, so its tests share the records; the second starts from
 * records each test creates and clears them afterwards. Texts are stored first and turned into GL
 * objects on the first Use or GetID, so log captures and window checks come before those calls.
 * Results are read back from GL itself rather than from the record alone.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/moprabuiltinprograms.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "graphics/mopraview.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

// The built-in programs on a real context: each compiles and links, the
// uniform blocks have the layout the camera and the lights write.

namespace
{
// The distinct names. There are 19 registrations but 18 records, because "offscreen" is registered
// twice.
const char* const NAMES[18] = {"basic", "select",      "diffuse", "vertexcolor", "texture",   "multimaterial",
                               "texturelm", "intro",   "offscreen", "skin",      "skintexture", "skin_mm",
                               "light",  "pbr",        "outline", "grid",        "infiniteplane", "normalmapping"};

// Gives -1 both for a name that is not active in the linked program and for a uniform outside a
// block, so a missing member cannot pass for offset 0.
GLint Offset(GLuint program, const char* member)
{
  GLuint index = GL_INVALID_INDEX;
  glGetUniformIndices(program, 1, &member, &index);
  if (index == GL_INVALID_INDEX)
    return -1;
  GLint offset = -1;
  glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
  return offset;
}

// Stays -1 when the program has no active block of that name; otherwise it is the number of bytes
// a buffer must supply.
GLint BlockSize(GLuint program, const char* block)
{
  GLuint index = glGetUniformBlockIndex(program, block);
  GLint size = -1;
  if (index != GL_INVALID_INDEX)
    glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
  return size;
}

// Builds the name GL uses for a struct array member: ("pointLight", 2, "decay") gives
// "pointLight[2].decay". The string is a temporary, so a c_str() taken from it is valid only until
// the end of the calling expression.
std::string Member(const char* array, int i, const char* field)
{
  return std::string(array) + "[" + std::to_string(i) + "]." + field;
}

// A camera with known values. Its position (4, 5, 6) differs from the view translation (1, 2, 3),
// so a test can tell which of the two reached a uniform.
class FIXEDVIEW : public MOPRA::VIEW
{
public:
  FIXEDVIEW()
  {
    view.BuildTranslationMatrix(1, 2, 3);
    projection.BuildPerspectiveMatrix(60, 1, 0.1f, 100);
  }
  const GRPMATRIX& GetViewMatrix() override { return view; }
  const GRPMATRIX& GetProjectionMatrix() override { return projection; }
  GRPVECTOR GetPosition() override { return GRPVECTOR(4, 5, 6); }

  GRPMATRIX view;
  GRPMATRIX projection;
};
} // namespace

// The records live across the tests of this suite. A test that adds a name changes the count for
// those after it, so only the test that checks the count of 18 adds one, after that check.
class BuiltInPrograms : public GLTEST
{
protected:
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
  static void TearDownTestSuite() { MOPRA::PROGRAMLIBRARY::DeleteAll(); }
};

// Not derived from GLTEST, so each test asks for the window itself before it touches GL.
class ProgramSources : public ::testing::Test
{
protected:
  void TearDown() override { MOPRA::PROGRAMLIBRARY::DeleteAll(); }
};

TEST_F(BuiltInPrograms, RegisteredOnceUnderEighteenNames)
{
  EXPECT_EQ(MOPRA::BUILTINPROGRAMS::GetRegistrations().size(), 19u);
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetCount(), 18u);
  for (const char* name : NAMES)
    EXPECT_FALSE(MOPRA::PROGRAMLIBRARY::GetProgram(name)->GetSource(MOPRA::PROGRAM::STAGE_VERTEX).empty()) << name;
  // "offscreen" holds the texts of its second registration.
  MOPRA::BUILTINPROGRAMS::REGISTRATION second = MOPRA::BUILTINPROGRAMS::GetRegistrations()[9];
  // Guards the fixed index 9: if the table were reordered, the comparison below would use another
  // program's text.
  ASSERT_EQ(second.name, "offscreen");
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetProgram("offscreen")->GetSource(MOPRA::PROGRAM::STAGE_FRAGMENT), second.fragment);
  // A second registration adds nothing and replaces nothing.
  MOPRA::PROGRAM* basic = MOPRA::PROGRAMLIBRARY::GetProgram("basic");
  std::string vertex = basic->GetSource(MOPRA::PROGRAM::STAGE_VERTEX);
  // Asking for an unknown name adds an empty record, making 18 + 1 = 19. The count must still be
  // 19 after registering again, which shows that foreign records survive it.
  MOPRA::PROGRAMLIBRARY::GetProgram("extra");
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetCount(), 19u);
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetProgram("basic"), basic);
  EXPECT_EQ(basic->GetSource(MOPRA::PROGRAM::STAGE_VERTEX), vertex);
}

TEST_F(BuiltInPrograms, EveryOneCompilesAndLinks)
{
  for (const char* name : NAMES)
  {
    // Must exist before GetID, which builds a program not built yet and logs what went wrong.
    LOGCAPTURE log;
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
    GLuint id = (GLuint)program->GetID();
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << name << ": " << GRPGL::GetProgramInfoLog(id);
    // A program can link although one of its shaders failed to compile, so the link status is not
    // enough: any logged line counts as a failure.
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      ADD_FAILURE() << name << ": " << line.source << " " << line.message;
  }
}

TEST_F(BuiltInPrograms, BlockLayouts)
{
  GLuint light = (GLuint)MOPRA::PROGRAMLIBRARY::GetProgram("light")->GetID();
  // Two 4 x 4 float matrices of 64 bytes and a position padded to 16: 64 + 64 + 16 = 144.
  EXPECT_EQ(BlockSize(light, "camera"), 144);
  // One directional light of 4 x 16 = 64 bytes, four point lights of 5 x 16 = 80 and four spot
  // lights of 7 x 16 = 112: 64 + 320 + 448 = 832.
  EXPECT_EQ(BlockSize(light, "lightning"), 832);
  EXPECT_EQ(Offset(light, "projection"), 0);
  EXPECT_EQ(Offset(light, "view"), 64);
  EXPECT_EQ(Offset(light, "viewposition"), 128);
  const char* directional[4] = {"direction", "ambient", "diffuse", "specular"};
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(Offset(light, (std::string("dirLight.") + directional[k]).c_str()), 16 * k) << directional[k];
  const char* point[5] = {"position", "decay", "ambient", "diffuse", "specular"};
  const char* spot[7] = {"position", "direction", "decay", "cut", "ambient", "diffuse", "specular"};
  for (int i = 0; i < 4; i++)
  {
    // Point lights follow the directional one at 64. For pointLight[2].decay that is 64 + 160 + 16
    // = 240.
    for (int k = 0; k < 5; k++)
      EXPECT_EQ(Offset(light, Member("pointLight", i, point[k]).c_str()), 64 + 80 * i + 16 * k);
    // Spot lights begin where the point lights end, at 64 + 4 x 80 = 384. The last member,
    // spotLight[3].specular, lies at 384 + 336 + 96 = 816 and ends at the block size, 832.
    for (int k = 0; k < 7; k++)
      EXPECT_EQ(Offset(light, Member("spotLight", i, spot[k]).c_str()), 384 + 112 * i + 16 * k);
  }
  // Every program that uses the blocks binds them to points 0 and 1.
  for (const char* name : {"basic", "light", "grid", "pbr"})
  {
    GLuint id = (GLuint)MOPRA::PROGRAMLIBRARY::GetProgram(name)->GetID();
    // Starts at -1, which the query leaves alone when the block is missing, so the check then
    // fails.
    GLint binding = -1;
    glGetActiveUniformBlockiv(id, glGetUniformBlockIndex(id, "camera"), GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, 0) << name;
  }
  GLint binding = -1;
  glGetActiveUniformBlockiv(light, glGetUniformBlockIndex(light, "lightning"), GL_UNIFORM_BLOCK_BINDING, &binding);
  EXPECT_EQ(binding, 1);
}

TEST_F(BuiltInPrograms, MaterialElementsOfTheMultiMaterialProgram)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram("multimaterial");
  program->Use();
  for (int i = 0; i < 8; i++)
    EXPECT_NE(program->GetMaterialElement(i).locations[MOPRA::MATERIALUNIFORMS::DIFFUSE], -1) << i;
  // The record has room for more elements than the shader's array of 8; the surplus ones must hold
  // -1, which GL ignores when a uniform is set.
  for (int i = 8; i < 32; i++)
    EXPECT_EQ(program->GetMaterialElement(i).locations[MOPRA::MATERIALUNIFORMS::DIFFUSE], -1) << i;
  GLint unit = -1;
  glGetUniformiv((GLuint)program->GetID(), program->GetMaterialElement(7).locations[MOPRA::MATERIALUNIFORMS::DIFFUSE],
                 &unit);
  // The expected units fit a step of 22 per element with diffuse first: 7 x 22 + 0 = 154.
  EXPECT_EQ(unit, 154);
}

TEST_F(ProgramSources, NewSourcesRebuildOnTheNextUse)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr);
  const char* vertex = "#version 330 core\nlayout(location = 0) in vec3 aPosition;\nuniform mat4 model;\n"
                       "void main() { gl_Position = model * vec4(aPosition, 1.0); }\n";
  const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const char* fragment2 = "#version 330 core\nout vec4 c;\nuniform float fade;\nvoid main() { c = vec4(fade); }\n";
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::CreateProgram("resourced", vertex, fragment);
  program->Use();
  GLuint old = (GLuint)program->GetID();
  ASSERT_TRUE(glIsProgram(old));
  // Replacing the texts drops the built state at once, but the new program is not made until the
  // next Use.
  program->SetSources(vertex, fragment2, nullptr);
  EXPECT_FALSE(program->IsBuilt());
  MOPRA::PROGRAM::UseID(0); // GL keeps a deleted program while it is in use
  EXPECT_FALSE(glIsProgram(old)); // the old GL objects are gone
  program->Use();
  EXPECT_TRUE(program->IsBuilt());
  EXPECT_NE(program->GetID(), -1);
  // Only the second fragment text declares "fade", so finding it proves that the new text was
  // linked.
  EXPECT_NE(program->GetUniformLocation("fade"), -1);
  program->DeleteGLObjects();
}

TEST_F(ProgramSources, FailedCompileSaysWhereInOneLine)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr);
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::CreateProgram(
    "broken", "#version 330 core\nvoid main() { gl_Position = undefined; }\n",
    "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
  // Captured before GetID, since that call compiles the shaders and writes the line checked below.
  LOGCAPTURE log;
  EXPECT_NE(program->GetID(), -1); // still linked, draws nothing
  // Stops the test here if there is no line, because the next statement indexes the first one.
  ASSERT_EQ(log.GetLines().size(), 1u);
  const LOGCAPTURE::LINE& line = log.GetLines()[0];
  EXPECT_EQ(line.source, "MOPRA::PROGRAM::CompileShader");
  EXPECT_NE(line.message.find("\"broken\""), std::string::npos) << line.message;
  EXPECT_NE(line.message.find("vertex"), std::string::npos) << line.message;
  // Compiler logs usually end in or contain line breaks; the message must have them removed to
  // stay one log line.
  EXPECT_EQ(line.message.find('\n'), std::string::npos);
  EXPECT_NE(line.message.find("undefined"), std::string::npos) << line.message;
  program->DeleteGLObjects();
}

TEST_F(ProgramSources, CameraUniformsAndSetters)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr);
  // Every uniform feeds gl_Position, because a linker may drop one that has no effect and its
  // location would then be -1.
  const char* vertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 view;
uniform mat4 projection;
uniform vec3 ViewPosition;
uniform ivec2 cells;
uniform vec2 size;
void main() { gl_Position = projection * view * vec4(aPosition + ViewPosition, 1.0) + vec4(cells, size); }
)";
  const char* fragment = "#version 330 core\nout vec4 c;\nuniform vec4 tint;\nvoid main() { c = tint; }\n";
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::CreateProgram("camera", vertex, fragment);
  program->Use();
  FIXEDVIEW camera;
  // Takes no program: the values go to the one in use, so Use must come first.
  MOPRA::PROGRAM::SetCameraUniforms(&camera);
  GLuint id = (GLuint)program->GetID();
  float m[16];
  glGetUniformfv(id, program->GetLocation(MOPRA::PROGRAM::LOCATION_VIEW), m);
  // Matrices are stored by column, so elements 12 to 14 hold the translation (1, 2, 3) and element
  // 13 is its y.
  EXPECT_FLOAT_EQ(m[13], 2.0f);
  glGetUniformfv(id, program->GetLocation(MOPRA::PROGRAM::LOCATION_PROJECTION), m);
  // Element 11 of a perspective matrix is the -1 that copies -z into w; an identity or untouched
  // matrix has 0 there.
  EXPECT_FLOAT_EQ(m[11], -1.0f);
  float p[3];
  glGetUniformfv(id, program->GetLocation(MOPRA::PROGRAM::LOCATION_VIEWPOSITION), p);
  // 6 is the z of GetPosition; the view translation would have given 3.
  EXPECT_FLOAT_EQ(p[2], 6.0f);
  EXPECT_TRUE(program->SetInt2("cells", 3, -4));
  EXPECT_TRUE(program->SetFloat2("size", 0.5f, 2.0f));
  EXPECT_TRUE(program->SetVector4("tint", 1, 2, 3, 4));
  EXPECT_TRUE(program->SetFloat("absent", 1)); // nothing to set, still true
  GLint cells[2];
  glGetUniformiv(id, program->GetUniformLocation("cells"), cells);
  // Reading the last component shows that the whole vector arrived, and the negative value that
  // its sign was kept.
  EXPECT_EQ(cells[1], -4);
  float v[4];
  glGetUniformfv(id, program->GetUniformLocation("size"), v);
  EXPECT_FLOAT_EQ(v[1], 2.0f);
  glGetUniformfv(id, program->GetUniformLocation("tint"), v);
  EXPECT_FLOAT_EQ(v[3], 4.0f);
  // UseID leaves the current program as it is.
  MOPRA::PROGRAM::UseID(0);
  // GL has no program in use now, yet the record is still reported: UseID bypasses the bookkeeping
  // that Use does.
  EXPECT_EQ(MOPRA::PROGRAM::GetCurrent(), program);
  program->DeleteGLObjects();
}
