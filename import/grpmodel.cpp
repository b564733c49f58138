/*
 * Keeps one table of reader makers by extension, supplies the base importer with readers made from
 * it, and settles logging and target cleanup once Dispatch returns.
 */
#include "import/grpmodel.h"

#include "foundation/klogsink.h"

namespace
{
GRPIMPORTERMAKERS<GRPMODEL::MAKER> makers;
const char* const names[2] = {"GRPMODELFBX", "GRPMODELXML"};
} // namespace

void GRPMODEL::RegisterReader(const char* extension, MAKER maker)
{
  makers.Register(extension, maker);
}

GRPIMPORTER* GRPMODEL::MakeReader(const GRPSTRING& extension)
{
  return makers.Make(extension, names);
}

GRPOBJECT* GRPMODEL::RunReader(GRPIMPORTER* made, const char16_t* file)
{
  // The downcast relies on made coming from MakeReader, whose makers return GRPMODEL pointers.
  // With -1 the FBX reader numbers its animation after the stacks the target already holds, so 2
  // held stacks give number 2.
  return static_cast<GRPMODEL*>(made)->Load(file, -1);
}

GRPOBJECT* GRPMODEL::Load(const char16_t* file, int32_t stack)
{
  GRPOBJECT* result = Dispatch(file);
  if (!reader)
    return nullptr; // no reader for the extension: nothing else happens
  if (!result)
  {
    KLOGSINK::Log("GRPMODEL::Load", 4, "Loading Failed! %ls", path.Get());
    if (MadeTarget())
      DeleteTarget();
  }
  if (options & GRPIMPORTER_OPTION_REPORTCOMPLETION)
    KLOGSINK::Log("GRPMODEL::Load", 1, "Loading Complete");
  return result;
}
