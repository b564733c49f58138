/*
 * Tests the library of program records: creating, replacing, loading and clearing them, and what
 * their first build yields. A record holds texts until Use or GetID builds it, and replacing it
 * keeps its address while discarding its GL program. The tests with a GL context delete their GL
 * objects before the fixture clears the library; the last test handles records alone and needs no
 * context.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/support/gltestwindow.h"

namespace
{
const char* vertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 model;
void main() { gl_Position = model * vec4(aPosition, 1.0); }
)";

// A material array of three elements, each with a diffuse and an albedo map.
const char* fragment = R"(#version 330 core
struct MATERIAL { sampler2D diffuse; sampler2D albedo; sampler2D brdf; mat4 matrix; };
uniform MATERIAL material[3];
out vec4 color;
void main()
{
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 3; i++)
    sum += texture(material[i].diffuse, vec2(0.5)) + texture(material[i].albedo, vec2(0.5)) +
           texture(material[i].brdf, vec2(0.5)) + material[i].matrix[0];
  color = sum;
}
)";

// Asks GL which texture unit the sampler was given. Without a valid location the query fails and
// the result stays -1.
int SamplerUnit(MOPRA::PROGRAM* program, int element, int slot)
{
  GLint unit = -1;
  glGetUniformiv((GLuint)program->GetID(), program->GetMaterialElement(element).locations[slot], &unit);
  return unit;
}
} // namespace

// Clearing after each test lets the next one count records from zero.
class ProgramLibrary : public GLTEST
{
protected:
  void TearDown() override { MOPRA::PROGRAMLIBRARY::DeleteAll(); }
};

TEST_F(ProgramLibrary, BuildsAndGivesMaterialElementsTheirUnits)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::CreateProgram("arrays", vertex, fragment);
  EXPECT_FALSE(program->IsBuilt());
  program->Use();
  ASSERT_TRUE(program->IsBuilt());
  EXPECT_GT(program->GetID(), 0);
  EXPECT_NE(program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL), -1);
  // The vertex text declares no view matrix, and a uniform that is absent has location -1.
  EXPECT_EQ(program->GetLocation(MOPRA::PROGRAM::LOCATION_VIEW), -1);
  // The three units fit 22 per element: albedo of element 2 is 2 x 22 + 0 = 44, brdf of element 1
  // is 22 + 12 = 34. Diffuse and albedo share the first unit of an element, which GL allows for
  // samplers of the same type.
  EXPECT_EQ(SamplerUnit(program, 2, MOPRA::MATERIALUNIFORMS::ALBEDO), 44);
  EXPECT_EQ(SamplerUnit(program, 1, MOPRA::MATERIALUNIFORMS::BRDF), 34);
  EXPECT_EQ(SamplerUnit(program, 0, MOPRA::MATERIALUNIFORMS::DIFFUSE), 0);
  // Elements past the array have no diffuse member: none of them is looked up.
  EXPECT_EQ(program->GetMaterialElement(3).locations[MOPRA::MATERIALUNIFORMS::DIFFUSE], -1);
  EXPECT_EQ(MOPRA::PROGRAM::GetCurrent(), program);
  program->DeleteGLObjects();
}

TEST_F(ProgramLibrary, FailedCompileStillMakesAProgram)
{
  MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram("unknown"); // an empty record
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetCount(), 1u);
  EXPECT_NE(program->GetID(), -1);
  // The attempt counts as a build even with empty texts.
  EXPECT_TRUE(program->IsBuilt());
  program->DeleteGLObjects();
}

TEST_F(ProgramLibrary, CreatingOverABuiltNameDeletesTheReplacedGLProgram)
{
  MOPRA::PROGRAM* first = MOPRA::PROGRAMLIBRARY::CreateProgram("twice", vertex, fragment);
  first->Use();
  // Kept as a number, because the record that first points to is overwritten by the next
  // CreateProgram.
  GLuint firstID = (GLuint)first->GetID();
  ASSERT_TRUE(glIsProgram(firstID));
  MOPRA::PROGRAM* second = MOPRA::PROGRAMLIBRARY::CreateProgram("twice", vertex, fragment);
  // GL keeps a deleted program while it is in use, so this also shows that replacing the record
  // took it out of use.
  EXPECT_FALSE(glIsProgram(firstID));
  EXPECT_FALSE(second->IsBuilt());
  second->Use();
  EXPECT_TRUE(glIsProgram((GLuint)second->GetID()));
  second->DeleteGLObjects();
}

TEST(ProgramLibraryRecords, ReplaceAndRead)
{
  MOPRA::PROGRAM* first = MOPRA::PROGRAMLIBRARY::CreateProgram("p", "a", "b");
  // Nothing here asks for an ID or uses the program, so the texts need not be GLSL.
  MOPRA::PROGRAM* second = MOPRA::PROGRAMLIBRARY::CreateProgram("p", "c", "d");
  EXPECT_EQ(first, second); // the stored record is replaced
  EXPECT_EQ(second->GetSource(MOPRA::PROGRAM::STAGE_VERTEX), "c");
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::ReadTextFile("/no/such/file.glsl"), "");
  MOPRA::PROGRAM* loaded = MOPRA::PROGRAMLIBRARY::LoadProgram("l", "/no/such/v.glsl", "/no/such/f.glsl");
  // The path is remembered although the file could not be read; its text is simply empty.
  EXPECT_EQ(loaded->GetSourceFile(MOPRA::PROGRAM::STAGE_FRAGMENT), "/no/such/f.glsl");
  EXPECT_EQ(loaded->GetSource(MOPRA::PROGRAM::STAGE_VERTEX), "");
  // There is no fixture to clear the library, so the test does it.
  MOPRA::PROGRAMLIBRARY::DeleteAll();
  EXPECT_EQ(MOPRA::PROGRAMLIBRARY::GetCount(), 0u);
}
