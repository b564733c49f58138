// The game window and its GL context, made for real under X.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio> // popen
#include <string>
#include <thread>

#include "graphics/grpgl.h"
#include "graphics/windows/grpwindowscontext.h"
#include "graphics/windows/grpwindowsscreen.h"
#include "platform/os/oswindow.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "tests/support/ownprocess.h"

namespace
{
// A hidden square screen and a context on it, not yet created.
struct HIDDENSCREEN
{
  GRPWINDOWSSCREEN screen;
  GRPWINDOWSCONTEXT context;

  explicit HIDDENSCREEN(int size)
  {
    screen.Show(false);
    screen.SetSize(size, size);
    context.SetScreen(&screen);
  }
};

std::string RunCommand(const std::string& command)
{
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe))
    out += buffer;
  pclose(pipe);
  return out;
}
} // namespace

// Tests that make a window or context of their own run in a process of
// their own: the current context, the GL layer's cache, the pixel formats
// and the main-window record they change are the process's for good.

// The log of the first context a process makes.
TEST(GrpWindowsContext, MakesACompatibilityContextOfAtLeast33)
{
  RunInOwnProcess([] {
    LOGCAPTURE log;
    GLTESTWINDOW* window = GLTESTWINDOW::Get();
    ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
    const GRPGLSTATE& gl = GRPGL::GetState();
    EXPECT_GE(gl.major * 10 + gl.minor, 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << "the classic programs need a compatibility context";
    EXPECT_FALSE(window->GetContext()->IsLost());
    EXPECT_TRUE(log.Has("Creating OpenGL context", "GRPWINDOWSCONTEXT::Create"));
    EXPECT_TRUE(log.Has("Creating Window", "GRPWINDOWSSCREEN::Create"));
    EXPECT_TRUE(log.Has("Entering Windowed mode", "GRPWINDOWSSCREEN::CreateWIN32Window"));
    char expected[64];
    snprintf(expected, sizeof(expected), "Version solicitada: %d.%d \n", gl.major, gl.minor);
    EXPECT_TRUE(log.Has(expected, "GRPWINDOWSCONTEXT::Create"));
    EXPECT_FALSE(log.Has("Invalid Pixel Format! Try back..."));
  });
}

TEST(GrpWindowsContext, WindowIsHiddenWithTheAskedClientSizeAndClass)
{
  GLTESTWINDOW* window = GLTESTWINDOW::Get();
  ASSERT_NE(window, nullptr) << GLTESTWINDOW::GetError();
  GRPWINDOWSSCREEN* screen = dynamic_cast<GRPWINDOWSSCREEN*>(window->GetScreen());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsCreated());
  EXPECT_FALSE(screen->GetOSWindow()->IsShown());
  int w = 0, h = 0;
  screen->GetOSWindow()->GetClientSize(&w, &h);
  EXPECT_EQ(w, GLTESTWINDOW::WIDTH);
  EXPECT_EQ(h, GLTESTWINDOW::HEIGHT);
  EXPECT_GT(screen->GetDesktopWidth(), 0);
  EXPECT_EQ(*GRPSCREEN::GetMainWindow(), screen->GetHandle());
  EXPECT_TRUE(OSWINDOW::IsQuitOnClose(screen->GetOSWindow()->GetID()));

  // The X11 class of the window is the window class name.
  EXPECT_FALSE(screen->Show(true));
  // Other tests' windows come and go on the same display, which can make one
  // search fail: ask again for a while.
  std::string found;
  for (int attempt = 0; attempt < 50 && found.empty(); attempt++)
  {
    found = RunCommand("xdotool search --classname '^MopraScreen$' 2>/dev/null");
    if (found.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(found.empty()) << "no window of class MopraScreen";
  EXPECT_TRUE(screen->Show(false));
}

TEST(GrpWindowsContext, TooManySamplesFallBackToTheSecondList)
{
  RunInOwnProcess([] {
    LOGCAPTURE log;
    HIDDENSCREEN hidden(64);
    GRPWINDOWSSCREEN& screen = hidden.screen;
    GRPWINDOWSCONTEXT& context = hidden.context;
    context.SetMultisampling(64);
    ASSERT_TRUE(context.Create());
    EXPECT_TRUE(log.Has("Invalid Pixel Format! Try back...", "GRPWINDOWSCONTEXT::Create"));
    EXPECT_FALSE(log.Has("\n\n\n\nInvalid Pixel Format!"));
    OSWINDOW::PIXELFORMAT format;
    ASSERT_TRUE(OSWINDOW::GetPixelFormat(screen.GetPixelFormatIndex(), &format));
    EXPECT_EQ(format.depthBits, 24);
    EXPECT_EQ(format.samples, 0);
  });
}

TEST(GrpWindowsContext, IsLostOnceDeleted)
{
  RunInOwnProcess([] {
    HIDDENSCREEN hidden(32);
    GRPWINDOWSCONTEXT& context = hidden.context;
    ASSERT_TRUE(context.Create());
    EXPECT_FALSE(context.IsLost());
    EXPECT_TRUE(context.Destroy());
    EXPECT_TRUE(context.IsLost());
  });
}

TEST(GrpWindowsContext, WithoutScreenFails)
{
  GRPWINDOWSCONTEXT context;
  EXPECT_FALSE(context.Create());
}

TEST(GrpWindowsScreen, FullScreenInAModeTheDisplayLacksFails)
{
  RunInOwnProcess([] {
    LOGCAPTURE log;
    GRPWINDOWSSCREEN screen;
    screen.SetFullScreen(true);
    screen.SetSize(123, 77);
    GRPWINDOWSCONTEXT context;
    context.SetScreen(&screen);
    EXPECT_FALSE(context.Create());
    EXPECT_TRUE(log.Has("Entering Fullscreen MODE"));
    EXPECT_FALSE(screen.IsCreated());
  });
}

TEST(GrpWindowsScreen, ResizeAndPosition)
{
  RunInOwnProcess([] {
    GRPWINDOWSSCREEN screen;
    screen.Show(false);
    screen.SetSize(100, 80);
    ASSERT_TRUE(screen.Create());
    EXPECT_TRUE(screen.Resize(320, 200));
    int w = 0, h = 0;
    screen.GetOSWindow()->GetClientSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(screen.GetWidth(), 320);
    screen.SetPosition(10, 20);
    int32_t x = 0, y = 0;
    screen.GetPosition(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The first window never ends the program when closed.
    EXPECT_FALSE(OSWINDOW::IsQuitOnClose(screen.GetOSWindow()->GetID()));
    EXPECT_TRUE(screen.Destroy());
    EXPECT_FALSE(screen.IsCreated());
  });
}

TEST(OsWindow, CursorCounterShowsFromZeroUp)
{
  int start = OSWINDOW::ShowCursor(true);
  EXPECT_EQ(OSWINDOW::ShowCursor(false), start - 1);
  EXPECT_EQ(OSWINDOW::ShowCursor(false), start - 2);
  EXPECT_EQ(OSWINDOW::ShowCursor(true), start - 1);
  EXPECT_EQ(OSWINDOW::ShowCursor(true), start);
}
