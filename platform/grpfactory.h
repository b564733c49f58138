#ifndef MOPRA_PLATFORM_GRPFACTORY_H
#define MOPRA_PLATFORM_GRPFACTORY_H

#include "platform/grpdir.h"
#include "platform/grpfile.h"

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

  //--- window, context and renderer: CreateScreen, CreateContext,
  //    CreateRenderer(screen, context), GetRenderer
  //--- default engine objects: CreateMesh, CreateElement, CreateProgramList

  float GetDPI() const { return dpi; }

protected:
  float dpi = 0.0f;
};

#endif
