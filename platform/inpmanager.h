#ifndef MOPRA_PLATFORM_INPMANAGER_H
#define MOPRA_PLATFORM_INPMANAGER_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "platform/inpbutton.h"

class INPDEVICE;

// The process-wide input manager: the registered devices by device type,
// the names of the buttons and the characters that buttons type. Input is
// polled once per frame through Update.
class INPMANAGER
{
public:
  static INPMANAGER* GetInstance();
  static void DelInstance();

  virtual bool Update();
  virtual ~INPMANAGER();

  // The manager owns the devices it registers.
  bool AddDevice(INPDEVICE* device);
  bool RemoveDevice(INPDEVICE* device);
  bool DeleteDevices();
  INPDEVICE* GetDevice(int type);
  INPDEVICE* GetDeviceByIndex(uint32_t index);
  uint32_t GetDeviceCount() const { return devices.GetSize(); }

  // An id without a name or character gets an empty entry.
  GRPSTRING GetButtonName(INPBUTTON::ID id);
  char16_t GetButtonCharacter(INPBUTTON::ID id);

private:
  INPMANAGER();
  INPMANAGER(const INPMANAGER&) = delete;
  INPMANAGER& operator=(const INPMANAGER&) = delete;
  void FillNames();
  void FillCharacters();

  static INPMANAGER* instance;

  KMAP<INPBUTTON::ID, GRPSTRING> names;
  KMAP<INPBUTTON::ID, unsigned int> characters;
  KMAP<int, INPDEVICE*> devices;
};

#endif
