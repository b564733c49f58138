#ifndef MOPRA_PLATFORM_INPFACTORY_H
#define MOPRA_PLATFORM_INPFACTORY_H

class GRPSCREENAREA;
class INPDEVICE;

// Makes the platform's input devices by name; the caller owns them.
class INPFACTORY
{
public:
  INPFACTORY() = default;
  INPFACTORY(const INPFACTORY&) = delete;
  INPFACTORY& operator=(const INPFACTORY&) = delete;
  virtual ~INPFACTORY() = default;

  virtual INPDEVICE* CreateDevice(const char16_t* name, GRPSCREENAREA* screen) = 0;
};

#endif
