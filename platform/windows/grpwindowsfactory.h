#ifndef MOPRA_PLATFORM_WINDOWS_GRPWINDOWSFACTORY_H
#define MOPRA_PLATFORM_WINDOWS_GRPWINDOWSFACTORY_H

#include "platform/grpfactory.h"

// The graphics factory of this platform.
class GRPWINDOWSFACTORY : public GRPFACTORY
{
public:
  GRPWINDOWSFACTORY();

  //--- files and folders
  GRPFILE* CreateFile() override;
  GRPDIR* CreateDir() override;

  //--- window, context and renderer (with RegisterInternalFormats)
};

#endif
