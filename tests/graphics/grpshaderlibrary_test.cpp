// The library's bookkeeping; nothing here reaches GL.
#include <gtest/gtest.h>

#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"

namespace
{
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
  ASSERT_EQ(library->GetSize(), 54u);
  EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(u"Null")->GetIndex(), 0);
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
  EXPECT_EQ(texture->GetShader(1)->GetSource(), post->GetShader(1)->GetSource());
  EXPECT_NE(texture->GetShader(0)->GetSource(), post->GetShader(0)->GetSource());

  GRPSHADERPROGRAM* added = library->CreateProgram(u"Mine", "v", "f");
  EXPECT_EQ(added->GetIndex(), 54);
  EXPECT_TRUE(library->RegisterBuiltInPrograms());
  EXPECT_EQ(library->GetSize(), 55u);
}

TEST_F(GrpShaderLibraryTable, RegistrationIsSkippedWhenTheLibraryHoldsPrograms)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  library->CreateProgram(u"Loader", "v", "f");
  library->RegisterBuiltInPrograms();
  EXPECT_EQ(library->GetSize(), 1u);
  EXPECT_EQ(GRPSHADERLIBRARY::GetProgram(u"Red"), nullptr);
}

TEST_F(GrpShaderLibraryTable, FirstOfTwoNamesakesIsFound)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* first = library->CreateProgram(u"Twin", "v1", "f1");
  library->CreateProgram(u"Twin", "v2", "f2");
  EXPECT_EQ(library->FindProgram(u"Twin"), first);
  EXPECT_EQ(library->FindProgram(u"Missing"), nullptr);
}

TEST_F(GrpShaderLibraryTable, MissingFilesAddNothing)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  EXPECT_TRUE(library->LoadProgramFromFiles(u"/nonexistent/a.vs", u"/nonexistent/a.fs"));
  EXPECT_EQ(library->GetSize(), 0u);
}

TEST(GrpShaderProgram, NewProgramIsUnassignedAndUnlinked)
{
  GRPSHADERPROGRAM program;
  EXPECT_TRUE(*program.GetName() == u"unnasigned");
  EXPECT_FALSE(program.IsLinked());
  EXPECT_EQ(program.GetLocations().modelviewprojectionMat, -1);
  EXPECT_EQ(program.GetLocations().aBoneIndices, -1);
}
