#ifndef MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSFACTORY_H
#define MOPRA_GRAPHICS_WINDOWS_GRPWINDOWSFACTORY_H

#include "platform/grpfactory.h"

// The graphics factory of this platform. Register it first thing with
// MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make).
class GRPWINDOWSFACTORY : public GRPFACTORY
{
public:
  static GRPFACTORY* Make();

  //--- window and GL context
  // A screen with this factory's dots per inch.
  GRPSCREEN* CreateScreen() override;
  GRPCONTEXT* CreateContext() override;
  //--- renderer
  // A new renderer, which becomes the current one; then
  // RegisterInternalFormats.
  GRPRENDERER* CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context) override;

  //--- default engine objects
  GRPMESH* CreateMesh() override;
  GRPELEMENT* CreateElement() override;

  // Fills the GL layer's table from format numbers 0..92 to GL internal
  // formats (overwriting earlier values).
  void RegisterInternalFormats();
};

#endif
