#include <gtest/gtest.h>

#include "graphics/grpscreen.h"
#include "platform/inpcursor.h"
#include "platform/inpmanager.h"
#include "platform/os/osinput.h"
#include "platform/windows/inpwindowsdevicemouse.h"
#include "tests/support/gltestwindow.h"

class Mouse : public GLTEST
{
protected:
  void TearDown() override { INPMANAGER::DelInstance(); }
};

// The pointer at the client area's top-left corner: local (0, height) with y
// upwards, client (0, 0) with y downwards, normalised (0, 0).
TEST_F(Mouse, PointerAtTheTopLeftCorner)
{
  GRPSCREEN* screen = window->GetScreen();
  INPWINDOWSDEVICEMOUSE* mouse = new INPWINDOWSDEVICEMOUSE(screen);
  INPMANAGER::GetInstance()->AddDevice(mouse);
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(OSINPUT::GetClientRect(screen->GetHandle(), &left, &top, &right, &bottom));
  ASSERT_TRUE(OSINPUT::SetCursorPosition(left, top));
  ASSERT_TRUE(mouse->Update());
  INPCURSOR* cursor = mouse->GetCursor(0);
  float height = (float)(bottom - top);
  EXPECT_FLOAT_EQ(cursor->GetX(), 0.0f);
  EXPECT_FLOAT_EQ(cursor->GetY(), height);
  EXPECT_FLOAT_EQ(cursor->clientPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(cursor->clientPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(cursor->normalisedPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(cursor->normalisedPosition.y, 0.0f);
  EXPECT_TRUE(cursor->IsChanged() || height == 0.0f);
  // All three cursors get the same local position.
  EXPECT_FLOAT_EQ(mouse->GetCursor(2)->GetY(), height);
  EXPECT_EQ(mouse->GetButtonState(INPBUTTON::MOUSE_LEFT_BUTTON), INPBUTTON_STATE_UP);

  // 10 pixels right of and 5 above the centre: motion (10, 5), then centred.
  int x = left + screen->GetWidth() / 2 + 10;
  int y = top + screen->GetHeight() / 2 - 5;
  ASSERT_TRUE(OSINPUT::SetCursorPosition(x, y));
  int dx = 0, dy = 0;
  mouse->GetCursorMotion(&dx, &dy);
  if (left == 0 && top == 0) // the screen's configured position is the window's
  {
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 5);
    mouse->GetCursorMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
  }
}
