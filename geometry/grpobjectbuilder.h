#ifndef MOPRA_GEOMETRY_GRPOBJECTBUILDER_H
#define MOPRA_GEOMETRY_GRPOBJECTBUILDER_H

#include <cstdint>

#include "foundation/grpvector.h"
#include "foundation/kvector.h"
#include "graphics/grpmesh.h" // GRPOBJECTBUILDER_PLANE

class GRPELEMENT;
class GRPFONTMANAGER;
class KMUTEX;

// The one procedural-geometry builder of the classic scene model: a
// process-wide singleton that owns the font registry and a mutex, and makes
// elements and meshes. The renderer makes it (GetInstance, Init) and
// releases it (DelInstance), which also releases the object library.
class GRPOBJECTBUILDER
{
public:
  // Made on first call; null when it cannot be made.
  static GRPOBJECTBUILDER* GetInstance();
  static void DelInstance();

  GRPOBJECTBUILDER();
  virtual ~GRPOBJECTBUILDER();
  GRPOBJECTBUILDER(const GRPOBJECTBUILDER&) = delete;
  GRPOBJECTBUILDER& operator=(const GRPOBJECTBUILDER&) = delete;

  // Takes a new mutex; makes the font registry when there is none.
  void Init();
  GRPFONTMANAGER* GetFontManager() const { return fontManager; }
  GRPFONTMANAGER* GetFontManagerCreate();
  KVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  KMUTEX* GetMutex() const { return mutex; }

  // A new element with a 2 x 2 plane through the origin (type: see
  // GRPOBJECTBUILDER_PLANE), with the opposite side when backSide is set;
  // null when it cannot be made.
  GRPELEMENT* CreatePlane(int32_t type, bool backSide);

private:
  // Scratch vectors of the 2D predicates.
  GRPVECTOR scratch[3];
  GRPFONTMANAGER* fontManager = nullptr;
  KVECTOR<GRPELEMENT*> elements;
  KMUTEX* mutex = nullptr;
};

#endif
