/*
 * Holds the single input manager, which builds its name and character tables on construction and
 * then serves lookups from them. Devices are stored under their type by AddDevice, and Update
 * passes each poll on to them in storage order. DelInstance ends the manager's life and deletes
 * the registered devices with it.
 */
#include "platform/inpmanager.h"

#include "platform/inpdevice.h"

INPMANAGER* INPMANAGER::instance = nullptr;

namespace
{
// Button names in id order; ids 41-50, 51-76, 78-87 and 94-105 are made by
// the loops of FillNames.
struct NAMEDID
{
  int id;
  const char* name;
};

// The numbers repeat the values of INPBUTTON::ID by hand. A constant inserted in the middle of
// that enum shifts the later ids, so this table and the one below must change with it.
const NAMEDID namedIds[] = {
  {0, "NONE"}, {1, "VOLUME_UP"}, {2, "VOLUME_DOWN"}, {3, "BACKSPACE"}, {4, "TAB"},
  {5, "RETURN"}, {6, "INTRO"}, {7, "ESCAPE"}, {8, "CAPS LOCK"}, {9, "SHIFT RIGHT"},
  {10, "SHIFT LEFT"}, {11, "CONTROL RIGHT"}, {12, "CONTROL LEFT"}, {13, "ALT RIGHT"},
  {14, "ALT LEFT"}, {15, "MENU"}, {16, "WINDOWS LEFT"}, {17, "WINDOWS RIGHT"}, {18, "NN"},
  {19, "OPEN BRANCH"}, {20, "CLOSE BRANCH"}, {21, "ARROWS"}, {22, "COMMA"}, {23, "MINUS"},
  {24, "POINT"}, {25, "SLASH"}, {26, "BACKQUOTE"}, {27, "OPEN BRACKET"}, {28, "CLOSE BRACKET"},
  {29, "QUOTE"}, {30, "SPACE"}, {31, "PAGE UP"}, {32, "PAGE DOWN"}, {33, "END"}, {34, "HOME"},
  {35, "LEFT"}, {36, "UP"}, {37, "RIGHT"}, {38, "DOWN"}, {39, "INSERT"}, {40, "DELETE"},
  {77, "NUMLOCK"}, {88, "KEY MULTIPLY"}, {89, "KEY ADD"}, {90, "KEY SUBTRACT"},
  {91, "KEY DECIMAL"}, {92, "KEY DIVIDE"}, {93, "KEY EQUAL"}, {106, "PRINT SCREEN"},
  {107, "SCROLL LOCK"}, {108, "PAUSE"}, {109, "MOUSE RIGHT BUTTON"}, {110, "MOUSE LEFT BUTTON"},
  {111, "MOUSE MIDDLE BUTTON"}, {112, "SMARTPHONE A"}, {113, "SMARTPHONE B"},
  {114, "SMARTPHONE C"}, {115, "SMARTPHONE START"}, {116, "SMARTPHONE SELECT"},
  {117, "WIIMOTE A"}, {118, "WIIMOTE B"}, {119, "WIIMOTE MINUS"}, {120, "WIIMOTE HOME"},
  {121, "WIIMOTE PLUS"}, {122, "WIIMOTE ONE"}, {123, "WIIMOTE TWO"}, {124, "WIIMOTE UP"},
  {125, "WIIMOTE DOWN"}, {126, "WIIMOTE LEFT"}, {127, "WIIMOTE RIGHT"}, {128, "WIIMOTE C"},
  {129, "WIIMOTE Z"}, {130, "TOUCH"},
};

// Characters typed by buttons other than digits and letters.
const NAMEDID typedCharacters[] = {
  {88, "*"}, {89, "+"}, {90, "-"}, {91, "."}, {92, "/"}, {93, "="}, {25, "/"}, {22, ","},
  {24, "."}, {19, "{"}, {20, "}"}, {29, "\""}, {27, "["}, {28, "]"}, {4, "\t"}, {5, "\n"},
  {6, "\n"},
};
} // namespace

INPMANAGER* INPMANAGER::GetInstance()
{
  if (!instance)
    instance = new INPMANAGER();
  return instance;
}

void INPMANAGER::DelInstance()
{
  if (!instance)
    return;
  // The destructor has no code of its own for the devices, so they are deleted while the manager
  // still exists.
  instance->DeleteDevices();
  delete instance;
  // Clearing the pointer lets a later GetInstance build a new manager instead of returning the
  // deleted one.
  instance = nullptr;
}

INPMANAGER::INPMANAGER()
{
  FillNames();
  FillCharacters();
}

INPMANAGER::~INPMANAGER() = default;

void INPMANAGER::FillNames()
{
  GRPSTRING name;
  for (const NAMEDID& entry : namedIds)
    names.Set((INPBUTTON::ID)entry.id, GRPSTRING(entry.name));
  for (int i = 0; i < 10; i++)
  {
    // Digit and letter names have an underscore, while pad and function key names have a space:
    // KEY_3 but PAD 3. Code that compares names must keep to this.
    name.Format(u"KEY_%d", i);
    names.Set((INPBUTTON::ID)(INPBUTTON::KEY_0 + i), name);
    name.Format(u"PAD %d", i);
    names.Set((INPBUTTON::ID)(INPBUTTON::PAD_0 + i), name);
  }
  for (int i = 0; i < 26; i++)
  {
    name.Format(u"KEY_%c", 'A' + i);
    names.Set((INPBUTTON::ID)(INPBUTTON::KEY_A + i), name);
  }
  for (int i = 0; i < 12; i++)
  {
    // Function keys count from 1, so i = 0 gives KEY F1 and i = 11 gives KEY F12.
    name.Format(u"KEY F%d", i + 1);
    names.Set((INPBUTTON::ID)(INPBUTTON::KEY_F1 + i), name);
  }
}

void INPMANAGER::FillCharacters()
{
  for (int i = 0; i < 10; i++)
  {
    characters.Set((INPBUTTON::ID)(INPBUTTON::KEY_0 + i), (unsigned int)('0' + i));
    // The pad digits type the same characters as the main ones: ids 44 and 81 both give 3.
    characters.Set((INPBUTTON::ID)(INPBUTTON::PAD_0 + i), (unsigned int)('0' + i));
  }
  // Letters are stored as capitals only; the table knows nothing of shift or caps lock.
  for (int i = 0; i < 26; i++)
    characters.Set((INPBUTTON::ID)(INPBUTTON::KEY_A + i), (unsigned int)('A' + i));
  // Only the first character of the entry counts. The step through unsigned char keeps a char
  // above 127 from becoming a huge value where char is signed.
  for (const NAMEDID& entry : typedCharacters)
    characters.Set((INPBUTTON::ID)entry.id, (unsigned int)(unsigned char)entry.name[0]);
}

bool INPMANAGER::AddDevice(INPDEVICE* device)
{
  if (!device)
    return false;
  device->SetManager(this);
  // The type is the key, so the device must have its type set before it is added.
  devices.Add(device->GetType(), device);
  return true;
}

bool INPMANAGER::RemoveDevice(INPDEVICE* device)
{
  if (!device)
    return false;
  // The entry is found by the device's type, not by its pointer, so the type must not have changed
  // since AddDevice. The device is not deleted here, and its manager pointer stays set.
  devices.Remove(device->GetType());
  return true;
}

bool INPMANAGER::DeleteDevices()
{
  for (uint32_t i = 0; i < devices.values.size; i++)
    delete devices.values.data[i];
  // Keys and values are separate arrays, so both are emptied; otherwise a type would still be
  // listed without its device.
  devices.keys.Resize(0);
  devices.values.Resize(0);
  return true;
}

INPDEVICE* INPMANAGER::GetDevice(int type)
{
  return devices.Get(type, nullptr);
}

INPDEVICE* INPMANAGER::GetDeviceByIndex(uint32_t index)
{
  if (index >= devices.values.size)
    return nullptr;
  return devices.values.data[index];
}

GRPSTRING INPMANAGER::GetButtonName(INPBUTTON::ID id)
{
  // An unknown id is given an empty entry first so that Get has one to return, which means a
  // lookup can add to the table.
  if (names.Find(id) < 0)
    names.Set(id, GRPSTRING());
  return names.Get(id);
}

char16_t INPMANAGER::GetButtonCharacter(INPBUTTON::ID id)
{
  // A button that types nothing, such as an arrow key, gets 0, which callers can test for.
  if (characters.Find(id) < 0)
    characters.Set(id, 0u);
  return (char16_t)characters.Get(id);
}

bool INPMANAGER::Update()
{
  for (uint32_t i = 0; i < devices.values.size; i++)
  {
    // Empty slots are skipped, and the result of a device's own poll does not affect the return
    // value.
    if (devices.values.data[i])
      devices.values.data[i]->Update();
  }
  return true;
}
