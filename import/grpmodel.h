#ifndef MOPRA_IMPORT_GRPMODEL_H
#define MOPRA_IMPORT_GRPMODEL_H

#include "import/grpimporter.h"

// The model front end of the loader pass: "fbx" and "xml" files through the
// readers registered for them; "obj" has no reader here. Readers of this
// kind derive from it.
//
// A failed load logs "Loading Failed! <path>"; it deletes a target this
// load made and keeps one it was given.
// With option 0x40 every load ends with "Loading Complete".
class GRPMODEL : public GRPIMPORTER
{
public:
  typedef GRPMODEL* (*MAKER)();

  static void RegisterReader(const char* extension, MAKER maker);

  // The stack number is not used: the reader gets -1 and chooses.
  virtual GRPOBJECT* Load(const char16_t* file, int32_t stack);

protected:
  GRPIMPORTER* MakeReader(const GRPSTRING& extension) override;
  GRPOBJECT* RunReader(GRPIMPORTER* made, const char16_t* file) override;
};

#endif
