#ifndef MOPRA_PLATFORM_GRPFACTORY_H
#define MOPRA_PLATFORM_GRPFACTORY_H

#include "foundation/kvector.h"
#include "platform/grpdir.h"
#include "platform/grpfile.h"

class GRPCONTEXT;
class GRPELEMENT;
class GRPMESH;
class GRPRENDERER;
class GRPSCREEN;
class GRPSHADERPROGRAM;

// The graphics side's factory: makes the objects whose class depends on the
// platform, so that code holding the factory never names a platform class.
// The platform factory keeps one (MOPRA::FACTORY::GetGraphicsFactory).
// Every created object belongs to the caller.
class GRPFACTORY
{
public:
  GRPFACTORY() = default;
  virtual ~GRPFACTORY() = default;
  GRPFACTORY(const GRPFACTORY&) = delete;
  GRPFACTORY& operator=(const GRPFACTORY&) = delete;

  //--- files and folders (null in the base)
  virtual GRPFILE* CreateFile() { return nullptr; }
  virtual GRPDIR* CreateDir() { return nullptr; }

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
  // An empty mesh and a new drawable element, owned by the caller.
  virtual GRPMESH* CreateMesh();
  virtual GRPELEMENT* CreateElement();
  // An empty program list (growth step 10) for the shader library.
  virtual KVECTOR<GRPSHADERPROGRAM*>* CreateProgramList() { return new KVECTOR<GRPSHADERPROGRAM*>(); }

  float GetDPI() const { return dpi; }

protected:
  static GRPRENDERER* currentRenderer;
  float dpi = 0.0f;
};

#endif
