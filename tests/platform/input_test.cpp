/*
 * Tests the input layer with null screens, so no window is needed. The step rules of a button are
 * checked first one by one and then as sequences, where every state shown feeds the next poll. The
 * remaining tests cover the press flags, the manager's name and character tables, the keyboard and
 * mouse devices, the direction of a path and the mapping of a cursor. Tests that use the manager
 * or the platform factory run on a fixture which deletes both singletons, so no device carries
 * over into the next test.
 */
#include <gtest/gtest.h>

#include "platform/inpbutton.h"
#include "platform/inpcursor.h"
#include "platform/inpcursormotion.h"
#include "platform/inpdevice.h"
#include "platform/inpfactory.h"
#include "platform/inpmanager.h"
#include "platform/moprafactory.h"
#include "platform/windows/inpwindowsdevicekeyboard.h"

namespace
{
// Plain ints, so that the tables and the vectors of int below can hold states directly.
const int UP = INPBUTTON_STATE_UP;
const int RELEASED = INPBUTTON_STATE_RELEASED;
const int PRESSED = INPBUTTON_STATE_PRESSED;
const int HELD = INPBUTTON_STATE_HELD;
const int ABSENT = INPBUTTON_STATE_ABSENT;

// One poll: the state before it, whether the button is down now, whether it went down since the
// last poll, and the state expected after it.
struct STEP
{
  int state;
  bool down;
  bool wentDown;
  int next;
};

// Polls a button through a sequence of (down, went down) facts and returns
// the states it shows.
std::vector<int> Poll(std::initializer_list<std::pair<bool, bool>> facts, int start = UP)
{
  std::vector<int> states;
  int state = start;
  for (auto fact : facts)
  {
    // The result becomes the input of the next step, so the order of the facts matters: from UP,
    // (false, true) gives PRESSED and a following (false, false) gives RELEASED.
    state = INPBUTTON::NextState(state, fact.first, fact.second);
    states.push_back(state);
  }
  return states;
}

class InputTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The tests never delete a device they have added, so the manager is taken down here, before
    // the factory.
    INPMANAGER::DelInstance();
    MOPRA::FACTORY::DelInstance();
  }
};
} // namespace

TEST(InputButton, StateStepTable)
{
  // A fresh press shows as PRESSED from UP or RELEASED, but HELD stays HELD. A press that is
  // already over shows only from UP or RELEASED; from PRESSED or HELD the release wins, so a
  // button that was down always passes through RELEASED. ABSENT is never left, whatever the facts
  // say.
  const STEP table[] = {
    // up now
    {UP, false, false, UP}, {RELEASED, false, false, UP}, {PRESSED, false, false, RELEASED},
    {HELD, false, false, RELEASED},
    // down now with a fresh press
    {UP, true, true, PRESSED}, {RELEASED, true, true, PRESSED}, {PRESSED, true, true, PRESSED},
    {HELD, true, true, HELD},
    // down now without one
    {UP, true, false, HELD}, {RELEASED, true, false, HELD}, {PRESSED, true, false, HELD},
    {HELD, true, false, HELD},
    // pressed and released again between two polls
    {UP, false, true, PRESSED}, {RELEASED, false, true, PRESSED}, {PRESSED, false, true, RELEASED},
    {HELD, false, true, RELEASED},
    // a button the device lacks
    {ABSENT, true, true, ABSENT}, {ABSENT, false, false, ABSENT},
  };
  for (const STEP& step : table)
    EXPECT_EQ(INPBUTTON::NextState(step.state, step.down, step.wentDown), step.next)
        << "state " << step.state << " down " << step.down << " went down " << step.wentDown;
}

TEST(InputButton, Sequences)
{
  // Held over four polls, fresh press reported on the first; then released.
  EXPECT_EQ(Poll({{true, true}, {true, false}, {true, false}, {true, false}, {false, false}, {false, false}}),
            (std::vector<int>{PRESSED, HELD, HELD, HELD, RELEASED, UP}));
  // Found down without the fresh press: straight to held.
  EXPECT_EQ(Poll({{true, false}}), (std::vector<int>{HELD}));
  // A press and release between two polls is still seen once, then released.
  EXPECT_EQ(Poll({{false, true}, {false, false}, {false, false}}), (std::vector<int>{PRESSED, RELEASED, UP}));
}

TEST_F(InputTest, ButtonFlags)
{
  INPBUTTON button;
  EXPECT_TRUE(button.IsRead());
  button.SetPressed(true);
  EXPECT_FALSE(button.IsRead());
  // TakePress hands a press out once: the first call returns true and marks the button as read,
  // the second finds nothing.
  EXPECT_TRUE(button.TakePress());
  EXPECT_TRUE(button.IsRead());
  EXPECT_FALSE(button.TakePress());
  button.SetPressed(true);
  // With both flags set the first IsPressed still reports the press but clears the two together,
  // so the order of the three checks below matters.
  button.SetPressedAndReleased(true);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_FALSE(button.IsPressed()); // consumed with the released flag
  EXPECT_FALSE(button.IsPressedAndReleased());
}

TEST_F(InputTest, ManagerTables)
{
  INPMANAGER* manager = INPMANAGER::GetInstance();
  // Ids are positions in the tables, so the rows probe the ends of runs: 41 to 50 are the digits,
  // 51 to 76 the letters. The spelling is mixed, with KEY_0 but KEY EQUAL, and is compared
  // exactly.
  const std::pair<int, const char*> names[] = {
    {0, "NONE"}, {7, "ESCAPE"}, {18, "NN"}, {40, "DELETE"}, {41, "KEY_0"}, {50, "KEY_9"}, {51, "KEY_A"},
    {76, "KEY_Z"}, {77, "NUMLOCK"}, {78, "PAD 0"}, {87, "PAD 9"}, {93, "KEY EQUAL"}, {94, "KEY F1"},
    {105, "KEY F12"}, {110, "MOUSE LEFT BUTTON"}, {130, "TOUCH"},
  };
  for (auto& entry : names)
    EXPECT_EQ(manager->GetButtonName((INPBUTTON::ID)entry.first).ConvertToStdString(), entry.second) << entry.first;
  // An id added below ID_COUNT without a name fails here.
  for (int id = 0; id < INPBUTTON::ID_COUNT; id++)
    EXPECT_GT(manager->GetButtonName((INPBUTTON::ID)id).GetSize(), 0u) << id;

  // Zero stands for a button without a character. Pad digits give the same characters as the digit
  // keys: PAD 0 is id 78, so id 85 gives '7'.
  const std::pair<int, int> characters[] = {
    {30, 0}, {23, 0}, {6, 10}, {5, 10}, {4, 9}, {41, '0'}, {76, 'Z'}, {85, '7'}, {88, '*'}, {93, '='},
    {19, '{'}, {29, '"'}, {130, 0},
  };
  for (auto& entry : characters)
    EXPECT_EQ(manager->GetButtonCharacter((INPBUTTON::ID)entry.first), entry.second) << entry.first;
  // An id outside the tables gets an empty entry.
  EXPECT_EQ(manager->GetButtonName((INPBUTTON::ID)500).GetSize(), 0u);
}

TEST_F(InputTest, KeyboardButtons)
{
  INPMANAGER* manager = INPMANAGER::GetInstance();
  INPWINDOWSDEVICEKEYBOARD* keyboard = new INPWINDOWSDEVICEKEYBOARD(nullptr);
  ASSERT_TRUE(manager->AddDevice(keyboard));
  EXPECT_TRUE(keyboard->IsActive());
  EXPECT_EQ(keyboard->GetType(), INPDEVICE_TYPE_KEYBOARD);
  EXPECT_EQ(keyboard->GetButtonCount(), 92u);
  // The manager's tables know KEY_EQUAL, but this keyboard has no such button. A missing id or an
  // index past the end yields a button in state ABSENT rather than null, so its state can be read
  // without a check.
  EXPECT_EQ(keyboard->GetButtonState(INPBUTTON::KEY_EQUAL), ABSENT);
  EXPECT_EQ(keyboard->GetButton(INPBUTTON::MOUSE_LEFT_BUTTON)->GetState(), ABSENT);
  EXPECT_EQ(keyboard->GetButtonByIndex(1000)->GetState(), ABSENT);

  INPBUTTON* escape = keyboard->GetButton(INPBUTTON::ESCAPE);
  EXPECT_EQ(escape->GetKeyCode(), 0x1B);
  EXPECT_EQ(escape->GetCharacter(), 27);
  EXPECT_EQ(escape->GetName()->ConvertToStdString(), "ESCAPE");
  EXPECT_EQ(keyboard->GetButton(INPBUTTON::KEY_A)->GetCharacter(), u'A');
  EXPECT_EQ(keyboard->GetButton(INPBUTTON::PAD_4)->GetCharacter(), u'4');
  EXPECT_EQ(keyboard->GetButton(INPBUTTON::KEY_F5)->GetKeyCode(), 0x74);
  EXPECT_EQ(keyboard->GetButtonByKeyCode(0x41)->GetID(), INPBUTTON::KEY_A);
  // Unlike the lookups by id and index, the lookup by key code does return null when nothing
  // matches.
  EXPECT_EQ(keyboard->GetButtonByKeyCode(0x07), nullptr);

  keyboard->GetButton(INPBUTTON::KEY_3)->SetState(HELD);
  // The answer is an offset from the first id: KEY_3 is id 44, and 44 - 41 = 3. With no active
  // button it is the last id plus one, 76 + 1 = 77, which is not an offset.
  EXPECT_EQ(keyboard->GetFirstActiveButtonInRange(41, 50), 3);
  EXPECT_EQ(keyboard->GetFirstActiveButtonInRange(51, 76), 77);

  // Two keyboards: the first registered one answers.
  INPWINDOWSDEVICEKEYBOARD* second = new INPWINDOWSDEVICEKEYBOARD(nullptr);
  manager->AddDevice(second);
  EXPECT_EQ(manager->GetDeviceCount(), 2u);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_KEYBOARD), keyboard);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_MOUSE), nullptr);
}

TEST(InputPath, AnglesAndDirections)
{
  struct CASE
  {
    float x, y;
    float angle;
    int four, eight;
  };
  // Positive y is up, so (0, 1) lies at 90 degrees. Codes 1 to 4 are up, down, right and left; 5
  // to 8 are the diagonals up-right, up-left, down-right and down-left. With four directions a
  // diagonal goes to one neighbour: (1, 1) counts as up, (-1, -1) as left.
  const CASE cases[] = {
    {1, 1, 45.0000076f, 1, 5},      {-1, 0, 180.0000305f, 4, 4}, {0, -1, 270.0f, 2, 2},
    {1, 0, 0.0f, 3, 3},             {0, 1, 90.0000153f, 1, 1},   {-1, 1, 135.0000229f, 4, 6},
    {-1, -1, 224.9999771f, 4, 8},   {1, -1, 315.0f, 2, 7},
  };
  for (const CASE& c : cases)
  {
    INPCURSORMOTION path;
    path.GetPoints()->Add(new INPPATHPOINT(0, 0, 0));
    // Two points are needed for a direction; 0 is the answer for none.
    EXPECT_EQ(path.GetDirection(true), 0); // a single point
    path.GetPoints()->Add(new INPPATHPOINT(c.x, c.y, 0));
    EXPECT_FLOAT_EQ(path.GetAngle(), c.angle) << c.x << "," << c.y;
    EXPECT_EQ(path.GetDirection(false), c.four) << c.x << "," << c.y;
    EXPECT_EQ(path.GetDirection(true), c.eight) << c.x << "," << c.y;
  }
  INPPATH empty;
  EXPECT_FALSE(empty.IsInside(0, 0, 10, 10));
  EXPECT_EQ(empty.GetSquaredDistance(), 0);
}

TEST_F(InputTest, CursorMappingAndPress)
{
  INPCURSOR cursor;
  // Positions are set as fractions and read back scaled to this range: 0.25 of 100 and 0.5 of 50
  // both give 25.
  cursor.SetDestinationRange(0, 0, 100, 50);
  cursor.SetX(0.25f);
  cursor.SetY(0.5f);
  EXPECT_FLOAT_EQ(cursor.GetX(), 25.0f);
  EXPECT_FLOAT_EQ(cursor.GetY(), 25.0f);
  // The arguments are a corner and a size, and the far edge counts as inside: 20 + 5 = 25 still
  // holds the cursor at 25, while a rectangle starting at 26 does not.
  EXPECT_TRUE(cursor.IsInside(20, 20, 5, 5));
  EXPECT_FALSE(cursor.IsInside(26, 20, 5, 5));

  cursor.SetPressed(true);
  EXPECT_TRUE(cursor.GetMotion()->IsRecording());
  cursor.SetPressed(false);
  EXPECT_FALSE(cursor.GetMotion()->IsRecording());
  // Strokes are not recorded, so the path stays empty.
  EXPECT_EQ(cursor.GetMotion()->GetPointCount(), 0u);
}

TEST_F(InputTest, FactoryMakesDevicesByExactName)
{
  INPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetInputFactory();
  ASSERT_NE(factory, nullptr);
  // Names are case-sensitive: "Keyboard" gives null, "keyboard" below gives a device.
  EXPECT_EQ(factory->CreateDevice(u"Keyboard", nullptr), nullptr);
  EXPECT_EQ(factory->CreateDevice(u"joystick", nullptr), nullptr);
  INPDEVICE* mouse = factory->CreateDevice(u"mouse", nullptr);
  ASSERT_NE(mouse, nullptr);
  INPMANAGER::GetInstance()->AddDevice(mouse);
  EXPECT_EQ(mouse->GetType(), INPDEVICE_TYPE_MOUSE);
  EXPECT_EQ(mouse->GetButtonCount(), 3u);
  EXPECT_EQ(mouse->GetCursorCount(), 3u);
  // The left button sits at index 1, not 0.
  EXPECT_EQ(mouse->GetButtonByIndex(1)->GetID(), INPBUTTON::MOUSE_LEFT_BUTTON);
  // Cursor ids start at 1 and indices at 0, so id 1 is the cursor at index 0.
  EXPECT_EQ(mouse->GetCursorByID(1), mouse->GetCursor(0));
  // Without a screen the mouse still polls its buttons; the position stays 0,0.
  EXPECT_TRUE(mouse->Update());
  EXPECT_EQ(mouse->GetButtonState(INPBUTTON::MOUSE_LEFT_BUTTON), UP);
  EXPECT_EQ(mouse->GetCursor(0)->GetX(), 0.0f);
  INPDEVICE* keyboard = factory->CreateDevice(u"keyboard", nullptr);
  ASSERT_NE(keyboard, nullptr);
  INPMANAGER::GetInstance()->AddDevice(keyboard);
  EXPECT_EQ(INPMANAGER::GetInstance()->GetDevice(INPDEVICE_TYPE_KEYBOARD), keyboard);
}
