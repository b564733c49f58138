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

  //--- window, context and renderer
  GRPRENDERER* CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context) override;
  // Fills the GL layer's table of internal formats (93 numbers).
  void RegisterInternalFormats();
};

#endif
