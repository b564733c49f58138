/*
 * Chooses a reader by file extension and runs it. The "obj" reader is built in; others must be
 * registered before a load asks for them. Load goes through Dispatch and, on failure, deletes the
 * target only if this load made it.
 */
#include "import/grpfile3d.h"

#include <new> // std::nothrow

#include "graphics/grpobject.h"
#include "import/grpfile3dobj.h"

namespace
{
GRPIMPORTERMAKERS<GRPFILE3D::MAKER> makers;
const char* const names[2] = {"GRPFILE3DFBX", "GRPFILE3DXML"};
} // namespace

void GRPFILE3D::RegisterReader(const char* extension, MAKER maker)
{
  makers.Register(extension, maker);
}

GRPIMPORTER* GRPFILE3D::MakeReader(const GRPSTRING& extension)
{
  if (extension == "obj")
  {
    GRPIMPORTER* made = new (std::nothrow) GRPFILE3DOBJ();
    if (!made)
      ReportNoMemory("GRPFILE3DOBJ");
    return made;
  }
  return makers.Make(extension, names);
}

GRPOBJECT* GRPFILE3D::RunReader(GRPIMPORTER* made, const char16_t* file)
{
  // The cast is unchecked, so whatever MakeReader returns must derive from GRPFILE3D.
  return static_cast<GRPFILE3D*>(made)->Load(file);
}

GRPOBJECT* GRPFILE3D::Load(const char16_t* file)
{
  GRPOBJECT* result = Dispatch(file);
  if (!result && MadeTarget())
    DeleteTarget();
  return result;
}
