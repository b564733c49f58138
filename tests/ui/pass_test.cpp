/*
 * Checks how a pass keeps its pages, its stack of shown pages and its queue of commands, with
 * nothing drawn. Each test starts from a fresh, empty pass; AddFour fills it with ids 0 to 3, and
 * Queued counts the waiting commands of one code. Showing and going back change the stack at once,
 * while a switch only joins the queue.
 */
#include <gtest/gtest.h>

#include "tests/ui/uitestpage.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpass.h"

namespace
{
class PASS : public ::testing::Test
{
protected:
  GRPWIDGETPASS pass;

  void AddFour()
  {
    // A failed assertion here leaves AddFour only; the calling test carries on.
    for (int id = 0; id < 4; id++)
      ASSERT_NE(nullptr, pass.AddPage(id, u"page.html"));
  }
  int Queued(int code)
  {
    int count = 0;
    for (const GRPWIDGETPASS::COMMAND& command : pass.GetQueuedCommands())
      count += command.code == code ? 1 : 0;
    return count;
  }
};
} // namespace

TEST_F(PASS, EmptyPassHasNoPageAndPushesNoNull)
{
  EXPECT_EQ("UI", pass.GetName()->ConvertToStdString());
  EXPECT_EQ(nullptr, pass.GetCurrentPage());
  EXPECT_TRUE(pass.GetPageStack().empty());
  EXPECT_EQ(-1, pass.GetCurrentPageId());
  EXPECT_EQ(nullptr, pass.GetPreviousPage());
  EXPECT_FALSE(pass.ShowPage(0));
  // Going back on an empty stack still reports success.
  EXPECT_TRUE(pass.GoBack());
  EXPECT_TRUE(pass.GetPageStack().empty());
}

TEST_F(PASS, TheFirstAddedPageIsShownAtOnce)
{
  AddFour();
  ASSERT_EQ(1u, pass.GetPageStack().size());
  EXPECT_EQ(pass.FindPage(0), pass.GetCurrentPage());
  EXPECT_EQ(0, pass.GetCurrentPageId());
  EXPECT_EQ(1, Queued(GRPWIDGETPASS_COMMAND_SHOW));
  // Ids continue after the largest.
  EXPECT_EQ(4, pass.AddPage(u"more.html")->GetId());
  EXPECT_EQ(5, pass.AddPage("more8.html")->GetId());
}

TEST_F(PASS, QueuedCommandsWaitForTheDraw)
{
  AddFour();
  pass.SwitchToPage(1);
  EXPECT_EQ(pass.FindPage(0), pass.GetCurrentPage());
  EXPECT_EQ(1, Queued(GRPWIDGETPASS_COMMAND_SWITCH));
  // No page has id 7, so nothing is queued and the count stays at 1.
  pass.SwitchToPage(7);
  EXPECT_EQ(1, Queued(GRPWIDGETPASS_COMMAND_SWITCH));
  // Shown twice: stacked twice, two openings queued.
  EXPECT_TRUE(pass.ShowPage(1));
  EXPECT_TRUE(pass.ShowPage(1));
  // AddFour already stacked page 0, so the stack is now 0, 1, 1.
  EXPECT_EQ(3u, pass.GetPageStack().size());
  EXPECT_EQ(3, Queued(GRPWIDGETPASS_COMMAND_SHOW));
  EXPECT_EQ(pass.FindPage(1), pass.GetPreviousPage());
  // Going back uncovers the same page.
  EXPECT_TRUE(pass.GoBack());
  EXPECT_EQ(pass.FindPage(1), pass.GetCurrentPage());
  EXPECT_EQ(1, pass.GetCurrentPageId());
}

TEST_F(PASS, ARepeatedIdAddsASecondEntryFoundSecond)
{
  AddFour();
  GRPWIDGETPAGE* again = pass.AddPage(2, u"again.html");
  EXPECT_EQ(5u, pass.GetPages().size());
  EXPECT_NE(again, pass.FindPage(2));
  EXPECT_EQ(u"page.html", std::u16string(pass.FindPage(2)->GetName()->Get()));
}

TEST_F(PASS, AdoptedPagesAreNotShown)
{
  GRPWIDGETPAGE* page = pass.AddPage(new GRPWIDGETPAGEHTML(u"x.html"));
  EXPECT_EQ(0, page->GetId());
  // Unlike the first page added by name, a ready-made one leaves the stack empty.
  EXPECT_EQ(pass.GetPageStack().size(), 0u);
  EXPECT_EQ(&pass, page->GetPass());
}
