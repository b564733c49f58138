#ifndef MOPRA_TESTS_GAME_GAMERIG_H
#define MOPRA_TESTS_GAME_GAMERIG_H

#include <chrono>
#include <vector>

#include "game/gameclock.h"
#include "game/gamerandom.h"
#include "platform/inpbutton.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"

// A random source that gives its values in turn, again from the first when
// they run out.
class SCRIPTEDRANDOM : public GAMERANDOM
{
public:
  explicit SCRIPTEDRANDOM(std::vector<int> values) : values(values) {}
  int Next() override { return values.empty() ? 0 : values[draws++ % values.size()]; }
  size_t draws = 0;

private:
  std::vector<int> values;
};

// The game's own generator, seeded with the test's value in place of the
// calendar time.
class SEEDEDRANDOM : public GAMERANDOM
{
public:
  explicit SEEDEDRANDOM(unsigned seed) : seed(seed) {}
  void Seed(unsigned) override { GAMERANDOM::Seed(seed); }

private:
  unsigned seed;
};

// A random source counting up from 0.
class COUNTINGRANDOM : public GAMERANDOM
{
public:
  int Next() override { return next++; }
  int next = 0;
};

// A device with the buttons a test gives it and a cursor motion it sets.
class TESTDEVICE : public INPDEVICE
{
public:
  int motionX = 0;
  int motionY = 0;

  ~TESTDEVICE() override
  {
    for (uint32_t i = 0; i < buttons.size; i++)
      delete buttons.data[i];
    for (uint32_t i = 0; i < cursors.size; i++)
      delete cursors.data[i];
  }
  bool SetScreen(GRPSCREENAREA*) override { return true; }
  KVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  KVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  // Cursor 0 at that place.
  void SetCursor(float x, float y)
  {
    if (cursors.size == 0)
      cursors.Add(new INPCURSOR());
    cursors.data[0]->SetX(x);
    cursors.data[0]->SetY(y);
  }
  // With a centre set, the motion is the cursor's offset from it and the
  // cursor goes back to it, as the window's mouse does.
  void SetCentre(float x, float y)
  {
    centred = true;
    centreX = x;
    centreY = y;
  }
  bool GetCursorMotion(int* dx, int* dy) override
  {
    *dx = motionX;
    *dy = motionY;
    if (centred && cursors.size > 0)
    {
      *dx = (int)(cursors.data[0]->GetX() - centreX);
      *dy = (int)(cursors.data[0]->GetY() - centreY);
      SetCursor(centreX, centreY);
    }
    return false;
  }
  // Adds the button when it is missing and sets its state.
  void Set(INPBUTTON::ID id, int state)
  {
    if (!HasButton(id))
      AddButton(0, id);
    GetButton(id)->SetState(state);
  }

private:
  KVECTOR<INPBUTTON*> buttons;
  KVECTOR<INPCURSOR*> cursors;
  bool centred = false;
  float centreX = 0.0f;
  float centreY = 0.0f;
};

inline GAMECLOCK::TIME AtMs(long long ms)
{
  return GAMECLOCK::TIME(std::chrono::milliseconds(ms));
}

// A clock that shows the time the test sets.
class SETCLOCK : public GAMECLOCK
{
public:
  TIME now = AtMs(0);
  TIME Now() override { return now; }
};

#endif
