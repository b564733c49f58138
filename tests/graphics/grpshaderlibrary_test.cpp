// The library's bookkeeping; nothing here reaches GL.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
// Deletes the singleton after each test, so that the next one starts with an empty library. The
// exact sizes and indices checked below depend on this.
class GrpShaderLibraryTable : public ::testing::Test
{
protected:
  void TearDown() override { GRPSHADERLIBRARY::DeleteInstance(); }
};
} // namespace

TEST_F(GrpShaderLibraryTable, BuiltInsInTableOrder)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  ASSERT_TRUE(library->RegisterBuiltInPrograms());
  ASSERT_EQ(library->GetSize(), 55u);
  EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(u"Null")->GetIndex(), 0);
  // The 55 entries are numbered 0 to 54, so this is the last but one.
  EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(u"Particle")->GetIndex(), 53);
  EXPECT_STREQ(GRPSHADERLIBRARY::GetProgram(u"Red")->GetDescription(), "Basic Red");
  EXPECT_STREQ(GRPSHADERLIBRARY::GetProgram(u"Test")->GetDescription(), "postProcess Show");
  EXPECT_NE(GRPSHADERLIBRARY::GetProgram(u"text"), nullptr);
  EXPECT_NE(GRPSHADERLIBRARY::GetProgram(u"hdr"), nullptr);
  EXPECT_NE(GRPSHADERLIBRARY::GetProgram(u"2DShadow"), nullptr);
  EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(u"Text"), nullptr) << "names are case-sensitive";
  // Registration does not compile: no GL program yet.
  EXPECT_FALSE(GRPSHADERLIBRARY::GetProgram(u"Basic")->IsLinked());

  // Texture and PostProcessing share the fragment text, not the vertex stage.
  GRPSHADERPROGRAM* texture = GRPSHADERLIBRARY::GetProgram(u"Texture");
  GRPSHADERPROGRAM* post = GRPSHADERLIBRARY::GetProgram(u"PostProcessing");
  // Shader 0 is the vertex stage and shader 1 the fragment stage, in the order in which
  // CreateProgram takes their texts.
  EXPECT_EQ(texture->GetShader(1)->GetSource(), post->GetShader(1)->GetSource());
  EXPECT_NE(texture->GetShader(0)->GetSource(), post->GetShader(0)->GetSource());

  // These texts are not valid GLSL, which does no harm, because CreateProgram does not compile
  // them.
  GRPSHADERPROGRAM* added = library->CreateProgram(u"Mine", "v", "f");
  EXPECT_EQ(added->GetIndex(), 55);
  EXPECT_TRUE(library->RegisterBuiltInPrograms());
  // The second registration finds its names present and adds none, so the size is 55 + 1.
  EXPECT_EQ(library->GetSize(), 56u);
}

// A program made before registration (the loader pass makes one) keeps its
// place; the built-ins it does not name join it.
TEST_F(GrpShaderLibraryTable, BuiltInsJoinAProgramMadeFirst)
{
  struct CASE
  {
    const char16_t* made;
    uint32_t size;
  };
  // Loader is no built-in name, so the size is 1 + 55 = 56. Texture is one, so the program made
  // first stands in for it and the size stays 55.
  const CASE cases[] = {{u"Loader", 56u}, {u"Texture", 55u}};
  for (const CASE& c : cases)
  {
    GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
    GRPSHADERPROGRAM* made = library->CreateProgram(c.made, "v", "f");
    EXPECT_TRUE(library->RegisterBuiltInPrograms());
    EXPECT_EQ(library->GetSize(), c.size);
    EXPECT_EQ(library->Get(0), made);
    EXPECT_EQ(made->GetIndex(), 0);
    // Registration must not replace the early program's text with that of the built-in.
    EXPECT_EQ(made->GetShader(0)->GetSource(), std::string("v"));
    EXPECT_NE(GRPSHADERLIBRARY::GetProgram(u"Texture"), nullptr);
    EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(c.made), made);
    GRPSHADERPROGRAM* particle = GRPSHADERLIBRARY::GetProgram(u"Particle");
    ASSERT_NE(particle, nullptr);
    // The index is 53 whichever program was made first, the same as in a library of built-ins
    // alone.
    EXPECT_EQ(particle->GetIndex(), 53);
    // Registering again adds nothing.
    EXPECT_TRUE(library->RegisterBuiltInPrograms());
    EXPECT_EQ(library->GetSize(), c.size);
    // TearDown runs only once, after the loop, so each case has to empty the library for the next.
    GRPSHADERLIBRARY::DeleteInstance();
  }
}

TEST_F(GrpShaderLibraryTable, FirstOfTwoNamesakesIsFound)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* first = library->CreateProgram(u"Twin", "v1", "f1");
  // A second program of the same name is accepted, but the name does not lead to it while the
  // first one bears it.
  library->CreateProgram(u"Twin", "v2", "f2");
  EXPECT_EQ(library->FindProgram(u"Twin"), first);
  EXPECT_EQ(library->FindProgram(u"Missing"), nullptr);
}

// A program renamed in either way is found under its new name only; the
// first of its namesakes in library order is still the one found.
TEST_F(GrpShaderLibraryTable, ARenamedProgramIsFoundUnderItsNewName)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  ASSERT_TRUE(library->RegisterBuiltInPrograms());
  GRPSHADERPROGRAM* diffuse = library->FindProgram(u"Diffuse");
  GRPSHADERPROGRAM* texture = library->FindProgram(u"Texture");
  ASSERT_TRUE(diffuse && texture);
  GRPSHADERPROGRAM* later = library->CreateProgram(u"Shade", "v", "f");
  EXPECT_EQ(library->FindProgram(u"Shade"), later);
  // Diffuse comes before the added program in library order, so once renamed it is the one found
  // as Shade.
  diffuse->SetName(u"Shade");
  EXPECT_EQ(library->FindProgram(u"Shade"), diffuse);
  EXPECT_EQ(library->FindProgram(u"Diffuse"), nullptr);
  // Writes to the name string directly and not through SetName. A lookup table refreshed only by
  // SetName would miss this and go on finding the old name.
  texture->GetName()->Set(u"Diffuse");
  EXPECT_EQ(library->FindProgram(u"Diffuse"), texture);
  EXPECT_EQ(library->FindProgram(u"Texture"), nullptr);
}

TEST_F(GrpShaderLibraryTable, UnreadableFilesAreRefusedWithOneLine)
{
  TESTFOLDER folder;
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // library opens it.
  std::ofstream("readable.vs") << "void main() {}\n";
  // The rows are both files missing, then only the fragment file, then only the vertex file.
  const char16_t* cases[][2] = {{u"/nonexistent/a.vs", u"/nonexistent/a.fs"},
                                {u"readable.vs", u"/nonexistent/a.fs"},
                                {u"/nonexistent/a.vs", u"readable.vs"}};
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  for (const auto& c : cases)
  {
    // A new capture for each case, so that one line is expected every time, even when both files
    // are missing.
    LOGCAPTURE log;
    EXPECT_FALSE(library->LoadProgramFromFiles(c[0], c[1]));
    // A refused pair leaves no half-made program behind.
    EXPECT_EQ(library->GetSize(), 0u);
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(log.GetLines()[0].source, "GRPSHADERLIBRARY::LoadProgramFromFiles");
  }
}

TEST(GrpShaderProgram, NewProgramIsUnassignedAndUnlinked)
{
  GRPSHADERPROGRAM program;
  EXPECT_TRUE(*program.GetName() == u"unnasigned");
  EXPECT_FALSE(program.IsLinked());
  // GL gives -1 for a name that a program does not have, so before linking each of these reads as
  // absent.
  EXPECT_EQ(program.GetLocations().modelviewprojectionMat, -1);
  EXPECT_EQ(program.GetLocations().aBoneIndices, -1);
}
