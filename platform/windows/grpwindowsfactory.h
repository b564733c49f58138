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

  //--- window and GL context
  // A screen with this factory's dots per inch.
  GRPSCREEN* CreateScreen() override;
  GRPCONTEXT* CreateContext() override;
  //--- renderer
  // A new renderer, which becomes the current one; then
  // RegisterInternalFormats.
  GRPRENDERER* CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context) override;

  // Fills the GL layer's table from format numbers 0..92 to GL internal
  // formats (overwriting earlier values).
  void RegisterInternalFormats();
};

#endif
