#ifndef MOPRA_GRAPHICS_GRPOBJECTLIBRARY_H
#define MOPRA_GRAPHICS_GRPOBJECTLIBRARY_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

class GRPELEMENT;
class GRPLOADER;
class GRPMESH;
class GRPOBJECT;
class GRPOBJECTLIBRARYITEM;

const int GRPOBJECTLIBRARY_SUBJECT_TYPE = 33;

// The process-wide store of shared assets of the classic scene graph:
// meshes by name (owned), element templates by name (owned), a named list
// of objects (not owned; nothing fills it yet) and the process's batch loader
// (made and owned by the import layer, which hands it in). Made on first
// use, on the main thread.
class GRPOBJECTLIBRARY : public GRPSUBJECT
{
public:
  static GRPOBJECTLIBRARY* GetInstance();
  static void DelInstance();

  GRPLOADER* GetLoader() const { return loader; }
  // Not owned: the import layer deletes it when the library goes (event 2).
  void SetLoader(GRPLOADER* value) { loader = value; }

  // A name already present gets the new mesh (the old one is not deleted).
  bool AddMesh(const char16_t* name, GRPMESH* mesh);
  GRPMESH* GetMesh(const char16_t* name);
  GRPMESH* GetMesh(const GRPSTRING& name) { return GetMesh(name.Get()); }
  int GetMeshIndex(const char16_t* name);

  // A template from the element's mesh, program and node material.
  bool AddItem(const char16_t* name, GRPELEMENT* element);
  GRPOBJECTLIBRARYITEM* GetItem(const char16_t* name);
  // A new element (and node) from the template, belonging to the caller.
  GRPELEMENT* CreateElement(const char16_t* name);

private:
  GRPOBJECTLIBRARY();
  ~GRPOBJECTLIBRARY() override;

  static int FindName(const KVECTOR<GRPSTRING*>& names, const char16_t* name);

  GRPLOADER* loader = nullptr;
  KVECTOR<GRPSTRING*> meshNames;
  KVECTOR<GRPMESH*> meshes;
  KVECTOR<GRPSTRING*> itemNames;
  KVECTOR<GRPOBJECTLIBRARYITEM*> items;
  KVECTOR<GRPSTRING*> objectNames;
  KVECTOR<GRPOBJECT*> objects;
};

#endif
