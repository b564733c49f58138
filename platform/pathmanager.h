#ifndef MOPRA_PLATFORM_PATHMANAGER_H
#define MOPRA_PLATFORM_PATHMANAGER_H

#include <map>
#include <string>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"

// The registry of the resource folder (the base) and its named sub-folders.
// Folders use '/' and end with '/'; the base has no trailing '/'.
class PATHMANAGER
{
public:
  static PATHMANAGER* GetInstance();
  static void DelInstance();

  void SetBasePath(const char16_t* base);
  // Null while the base is not set (or empty).
  const char16_t* GetBasePath() const;
  // Stores base + "/" + key + "/" (key + "/" with an empty base) under key.
  void AddPath(const char16_t* key);
  // The folder under key; null for a key never added, which then gets an
  // empty entry.
  const char16_t* GetPath(const char16_t* key);
  // The files of a folder (flags: files only) as new strings owned by the
  // caller.
  bool ListFiles(const char16_t* folder, KVECTOR<GRPSTRING*>& list);

  // After the last '/', else after the last '\'; else the whole path.
  static GRPSTRING GetFileName(const char16_t* path);
  // Of the file name, the part after its last '.'; else the whole name.
  static GRPSTRING GetExtension(const char16_t* path);
  // With '\' turned to '/', the path before its last '/'; else the whole.
  static GRPSTRING GetFolder(const char16_t* path);

private:
  std::map<std::u16string, GRPSTRING> folders;
  GRPSTRING base;

  PATHMANAGER() = default;
};

#endif
