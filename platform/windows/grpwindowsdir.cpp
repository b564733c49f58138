/*
 * Answers folder queries through OSDIR, turning wide paths into narrow ones first, with a null
 * path taken as empty. Both List forms get their names from one filter and differ only in the
 * strings they hand out.
 */
#include "platform/windows/grpwindowsdir.h"

#include "platform/os/osdir.h"
#include "platform/os/osfile.h"

namespace
{
std::string ToPath(const char16_t* path)
{
  return path ? GRPSTRING(path).ConvertToStdString() : std::string();
}

// The names of the entries the flags ask for.
std::vector<std::string> Wanted(const std::string& folder, int flags)
{
  std::vector<OSDIR::ENTRY> entries;
  std::vector<std::string> names;
  OSDIR::List(folder.c_str(), entries);
  for (const OSDIR::ENTRY& entry : entries)
  {
    // The flags are bits, so both kinds can be asked for at once; with neither bit set no name
    // passes.
    bool wanted = (entry.kind == OSDIR::KIND_FILE && (flags & GRPDIR::LIST_FILES)) ||
                  (entry.kind == OSDIR::KIND_FOLDER && (flags & GRPDIR::LIST_FOLDERS));
    if (wanted)
      names.push_back(entry.name);
  }
  return names;
}
} // namespace

bool GRPWINDOWSDIR::Exists(const char16_t* path)
{
  return OSDIR::IsFolder(ToPath(path).c_str());
}

int GRPWINDOWSDIR::Readable(const char16_t* path, std::string& reason)
{
  int code = OSDIR::Open(ToPath(path).c_str());
  // Code 0 means the folder opened; the reason is then emptied so that no older text stays in it.
  reason = code ? OSFILE::GetErrorText(code) : std::string();
  return code;
}

bool GRPWINDOWSDIR::List(const char* folder, std::vector<std::string>& names, int flags)
{
  for (std::string& name : Wanted(folder ? folder : "", flags))
    names.push_back(name);
  return true;
}

bool GRPWINDOWSDIR::List(const char16_t* folder, KVECTOR<GRPSTRING*>& names, int flags)
{
  for (const std::string& name : Wanted(ToPath(folder), flags))
  {
    GRPSTRING* wide = new GRPSTRING();
    wide->ConvertFromUTF8(name);
    // Names are appended to what the list already holds, and each new string passes to the caller.
    names.Add(wide);
  }
  return true;
}
