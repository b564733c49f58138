#ifndef MOPRA_IMPORT_GRPFILE3D_H
#define MOPRA_IMPORT_GRPFILE3D_H

#include "import/grpimporter.h"

// The file front end: turns a model file into a filled GRPOBJECT through
// the reader of its extension ("obj" GRPFILE3DOBJ, "fbx" and "xml" the
// readers registered for them). Readers of this kind derive from it.
//
// A failed load deletes the target when this load made it; the front end
// then has no target. It logs nothing; the reader logs its reason.
class GRPFILE3D : public GRPIMPORTER
{
public:
  typedef GRPFILE3D* (*MAKER)();

  // The higher libraries register their readers ("fbx", "xml"); null
  // withdraws one.
  static void RegisterReader(const char* extension, MAKER maker);

  // The filled target, or null when no reader fits or the reader fails.
  virtual GRPOBJECT* Load(const char16_t* file);

protected:
  GRPIMPORTER* MakeReader(const GRPSTRING& extension) override;
  GRPOBJECT* RunReader(GRPIMPORTER* made, const char16_t* file) override;
};

#endif
