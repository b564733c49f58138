/*
 * Keeps one base folder and a map of folder strings built from it, and cuts paths into file name,
 * extension and folder. AddPath copies the base into the string it stores, so SetBasePath has to
 * come before the AddPath calls that should use it; entries stored earlier keep the old base.
 */
#include "platform/pathmanager.h"

#include "platform/grpdir.h"
#include "platform/moprafactory.h"

namespace
{
PATHMANAGER* instance = nullptr;

std::u16string Key(const char16_t* key)
{
  return key ? std::u16string(key) : std::u16string();
}
} // namespace

PATHMANAGER* PATHMANAGER::GetInstance()
{
  if (!instance)
    instance = new PATHMANAGER();
  return instance;
}

void PATHMANAGER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

void PATHMANAGER::SetBasePath(const char16_t* text)
{
  base.Set(text ? text : u"");
}

const char16_t* PATHMANAGER::GetBasePath() const
{
  return base.IsEmpty() ? nullptr : base.Get();
}

void PATHMANAGER::AddPath(const char16_t* key)
{
  GRPSTRING folder;
  if (!base.IsEmpty())
  {
    folder.Set(base);
    folder.Add(u"/");
  }
  folder.Add(key ? key : u"");
  folder.Add(u"/");
  // Adding a key again replaces its folder. A null key and an empty key share one entry.
  folders[Key(key)] = folder;
}

const char16_t* PATHMANAGER::GetPath(const char16_t* key)
{
  const GRPSTRING& folder = folders[Key(key)];
  return folder.IsEmpty() ? nullptr : folder.Get();
}

bool PATHMANAGER::ListFiles(const char16_t* folder, KVECTOR<GRPSTRING*>& list)
{
  GRPDIR* dir = MOPRA::FACTORY::GetInstance()->CreateDir();
  if (!dir)
    return false;
  bool result = dir->List(folder, list, GRPDIR::LIST_FILES);
  delete dir;
  return result;
}

GRPSTRING PATHMANAGER::GetFileName(const char16_t* path)
{
  GRPSTRING result(path ? path : u"");
  int at = result.FindCharacterFromEnd(u'/');
  // The backslash counts only when there is no '/' at all: "a/b\c.ogg" gives "b\c.ogg".
  if (at < 0)
    at = result.FindCharacterFromEnd(u'\\');
  if (at >= 0)
    result.DeleteCharacters((uint32_t)at + 1);
  return result;
}

GRPSTRING PATHMANAGER::GetExtension(const char16_t* path)
{
  // Cutting to the file name first keeps a dot in a folder name out of the search: "v1.2/readme"
  // gives "readme".
  GRPSTRING name = GetFileName(path);
  int at = name.FindCharacterFromEnd(u'.');
  if (at >= 0)
    name.DeleteCharacters((uint32_t)at + 1);
  return name;
}

GRPSTRING PATHMANAGER::GetFolder(const char16_t* path)
{
  GRPSTRING result(path ? path : u"");
  result.ReplaceCharacter(u'\\', u'/');
  int at = result.FindCharacterFromEnd(u'/');
  // For "a\b\c.ogg" the '/' found is at 3, so "a/b" is left, without the trailing '/' that AddPath
  // stores.
  if (at >= 0)
    result.DeleteCharacters((uint32_t)at, result.GetSize());
  return result;
}
