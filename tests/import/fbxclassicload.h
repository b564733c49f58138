#ifndef MOPRA_TESTS_IMPORT_FBXCLASSICLOAD_H
#define MOPRA_TESTS_IMPORT_FBXCLASSICLOAD_H

// FBX text through one of the classic readers, by name, into the object.
#include <string>
#include <string_view>

#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"

inline GRPOBJECT* LoadClassic(const std::string& reader, std::string_view text, const char16_t* path,
                              GRPOBJECT* object)
{
  if (reader == "GRPMODELFBX")
  {
    GRPMODELFBX model;
    model.SetObject(object);
    return model.LoadText(text, path);
  }
  GRPFILE3DFBX file;
  file.SetObject(object);
  return file.LoadText(text, path);
}

#endif
