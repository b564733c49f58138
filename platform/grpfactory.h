#ifndef MOPRA_PLATFORM_GRPFACTORY_H
#define MOPRA_PLATFORM_GRPFACTORY_H

#include "foundation/kvector.h"
#include "platform/grpdir.h"
#include "platform/grpfile.h"

class GRPANIMATIONPLAYER;
class GRPCONTEXT;
class GRPELEMENT;
class GRPMESH;
class GRPRENDERER;
class GRPSCREEN;
class GRPSHADERPROGRAM;

// The graphics side's factory: makes the objects whose class depends on the
// platform, so that code holding the factory never names a platform class.
// The platform factory keeps one (MOPRA::FACTORY::GetGraphicsFactory). This
// base makes files and folders only; the graphics back end, registered with
// MOPRA::FACTORY::SetGraphicsMaker, makes the rest.
// Every created object belongs to the caller.
class GRPFACTORY
{
public:
  typedef GRPANIMATIONPLAYER* (*ANIMATIONMAKER)();
  // The animation layer registers the maker of the objects' players.
  static void SetAnimationMaker(ANIMATIONMAKER maker) { animationMaker = maker; }

  GRPFACTORY() = default;
  virtual ~GRPFACTORY() = default;
  GRPFACTORY(const GRPFACTORY&) = delete;
  GRPFACTORY& operator=(const GRPFACTORY&) = delete;

  //--- files and folders, made by the platform factory
  virtual GRPFILE* CreateFile();
  virtual GRPDIR* CreateDir();

  //--- window and GL context (null in the base)
  virtual GRPSCREEN* CreateScreen() { return nullptr; }
  virtual GRPCONTEXT* CreateContext() { return nullptr; }

  //--- renderer
  // A new renderer on the screen (null in the base); it becomes the
  // current renderer of every factory.
  virtual GRPRENDERER* CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context) { return nullptr; }
  // The renderer made last; null before any and after it was deleted.
  virtual GRPRENDERER* GetRenderer() { return currentRenderer; }
  // Called by a renderer that goes away.
  static void ForgetRenderer(GRPRENDERER* renderer);

  //--- default engine objects
  // An empty mesh and a new drawable element, owned by the caller (null in
  // the base).
  virtual GRPMESH* CreateMesh() { return nullptr; }
  virtual GRPELEMENT* CreateElement() { return nullptr; }
  // A new animation player from the registered maker; null without one.
  virtual GRPANIMATIONPLAYER* CreateAnimationPlayer() { return animationMaker ? animationMaker() : nullptr; }
  // An empty program list (growth step 10) for the shader library.
  virtual KVECTOR<GRPSHADERPROGRAM*>* CreateProgramList() { return new KVECTOR<GRPSHADERPROGRAM*>(); }

  float GetDPI() const { return dpi; }

protected:
  static GRPRENDERER* currentRenderer;
  static ANIMATIONMAKER animationMaker;
  // Dots per inch of this platform's screens.
  float dpi = 96.0f;
};

#endif
