#ifndef MOPRA_PLATFORM_WINDOWS_KWINDOWSFACTORY_H
#define MOPRA_PLATFORM_WINDOWS_KWINDOWSFACTORY_H

#include "platform/moprafactory.h"

// The platform factory of this platform.
class KWINDOWSFACTORY : public MOPRA::FACTORY
{
public:
  GRPFILE* CreateFile() override;
  GRPDIR* CreateDir() override;
  KTHREAD* CreateThread(const char* name, KTHREAD::ROUTINE routine, void* argument) override;
  KMUTEX* CreateMutex() override;
  MOPRA::TIMER* CreateTimer() override;
  KSYSTEM* CreateSystem() override;
  GRPFACTORY* CreateGraphicsFactory() override;
  SNDFACTORY* CreateSoundFactory() override;
  // Null until the input devices exist.
  INPFACTORY* CreateInputFactory() override;
  // The registered video factory, or null.
  VIDEOFACTORY* CreateVideoFactory() override;
};

#endif
