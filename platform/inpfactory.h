#ifndef MOPRA_PLATFORM_INPFACTORY_H
#define MOPRA_PLATFORM_INPFACTORY_H

// The platform's maker of input devices, kept by the platform factory.
class INPFACTORY
{
public:
  virtual ~INPFACTORY() = default;
  //--- CreateDevice(name, screen) comes with the input devices
};

#endif
