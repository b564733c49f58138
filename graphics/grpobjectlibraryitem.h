#ifndef MOPRA_GRAPHICS_GRPOBJECTLIBRARYITEM_H
#define MOPRA_GRAPHICS_GRPOBJECTLIBRARYITEM_H

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "graphics/grpmaterialwatch.h"

class GRPELEMENT;
class GRPMATERIAL;
class GRPMESH;
class GRPSHADERPROGRAM;

// Element template of the object library: a mesh with the program and the
// material to draw it, under a name. Nothing of it is owned by the item;
// the material is watched: one that goes leaves the item with none.
class GRPOBJECTLIBRARYITEM : public virtual GRPNAMED
{
public:
  GRPOBJECTLIBRARYITEM(const char16_t* name, GRPMESH* mesh, GRPSHADERPROGRAM* program, GRPMATERIAL* material);

  // A new element (and node) borrowing the mesh, with the program and the
  // material; both belong to the caller. Null when none can be made.
  GRPELEMENT* CreateElement();

  GRPMATERIAL* GetMaterial() const { return material.Get(); }
  GRPMESH* GetMesh() const { return mesh; }
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  const char16_t* GetNameText() { return GetName()->Get(); }

private:
  GRPSTRING secondText;
  GRPMATERIALWATCH material;
  GRPMESH* mesh = nullptr;
  GRPSHADERPROGRAM* program = nullptr;
};

#endif
