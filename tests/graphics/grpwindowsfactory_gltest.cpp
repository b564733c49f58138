// The graphics factory's window, context and format table.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpcontext.h"
#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "tests/support/ownprocess.h"

// Both run in a process of their own: a second context takes the current
// one's place, and the format table only grows.
TEST(GrpWindowsFactory, ScreenAndContext)
{
  RunInOwnProcess([] {
    GRPWINDOWSFACTORY factory;
    GRPSCREEN* screen = factory.CreateScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetDPI(), 96.0f);
    GRPCONTEXT* context = factory.CreateContext();
    ASSERT_NE(context, nullptr);
    screen->Show(false);
    screen->SetSize(64, 64);
    context->SetScreen(screen);
    EXPECT_TRUE(context->Create());
    delete screen;
    delete context;
  });
}

TEST(GrpWindowsFactory, InternalFormatTable)
{
  RunInOwnProcess([] {
    GRPWINDOWSFACTORY factory;
    factory.RegisterInternalFormats();
    factory.RegisterInternalFormats();
    EXPECT_EQ(GRPGL::GetInternalFormatCount(), 93u);
    EXPECT_EQ(GRPGL::GetInternalFormat(91), (uint32_t)GL_DEPTH_COMPONENT32F);
    EXPECT_EQ(GRPGL::GetInternalFormat(12), (uint32_t)GL_R32F);
    EXPECT_EQ(GRPGL::GetInternalFormat(56), 0x93B0u);
    EXPECT_EQ(GRPGL::GetInternalFormat(83), 0x93DDu);
    EXPECT_EQ(GRPGL::GetInternalFormat(92), (uint32_t)GL_DEPTH_STENCIL);
    EXPECT_EQ(GRPGL::GetInternalFormat(500), 0u);
    EXPECT_EQ(GRPGL::GetInternalFormatCount(), 94u) << "an unknown number is entered with 0";
  });
}
