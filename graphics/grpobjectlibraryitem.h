#ifndef MOPRA_GRAPHICS_GRPOBJECTLIBRARYITEM_H
#define MOPRA_GRAPHICS_GRPOBJECTLIBRARYITEM_H

#include "foundation/grpnamed.h"
#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "graphics/grpmaterialwatch.h"

class GRPELEMENT;
class GRPMATERIAL;
class GRPMESH;
class GRPSHADERPROGRAM;

// Element template of the object library: a mesh with the program and the
// material to draw it, under a name. Nothing of it is owned by the item;
// the material is watched: one that goes leaves the item with none. An
// item made from an element (its template) watches it too: the elements
// made from the item share the template's mesh, which they keep when the
// template goes; the item then makes none.
class GRPOBJECTLIBRARYITEM : public virtual GRPNAMED, public GRPOBSERVER
{
public:
  GRPOBJECTLIBRARYITEM(const char16_t* name, GRPMESH* mesh, GRPSHADERPROGRAM* program, GRPMATERIAL* material);
  // From the element's mesh, program and node material.
  GRPOBJECTLIBRARYITEM(const char16_t* name, GRPELEMENT* source);

  // A new element (and node) sharing the template's mesh (borrowing the
  // mesh given), with the program and the material; both belong to the
  // caller. Null when none can be made, with one line when the template
  // went or memory was refused.
  GRPELEMENT* CreateElement();

  GRPMATERIAL* GetMaterial() const { return material.Get(); }
  // The template's mesh, or the mesh given; null once the template went.
  GRPMESH* GetMesh() const;
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  const char16_t* GetNameText() { return GetName()->Get(); }

  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  // The element's mesh comes from the template, or is the one given.
  bool TakeMesh(GRPELEMENT* element);

  GRPSTRING secondText;
  // The template, while it lives; made from one (fromTemplate), the item
  // has no mesh once it went.
  GRPELEMENT* source = nullptr;
  bool fromTemplate = false;
  GRPMATERIALWATCH material;
  GRPMESH* mesh = nullptr;
  GRPSHADERPROGRAM* program = nullptr;
};

#endif
