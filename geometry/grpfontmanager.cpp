/*
 * Keeps loaded fonts in two separate registries. LoadFont stores a font under an exact name for
 * GetFont; the folder scan passes each listed file to RegisterFontFile, which files it by family
 * and style for FindFont. The second registry is kept per folder path, and the path is asked for
 * at each call, so a change of folder changes which faces are found. Each font is held by one
 * place only, and Clear deletes them all.
 */
#include "geometry/grpfontmanager.h"

#include <algorithm>
#include <memory>
#include <new> // std::nothrow
#include <vector>

#include "foundation/kvector.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "platform/pathmanager.h"

namespace
{
// The lower-case name of a file without its folders and extension.
std::string FileStem(const char16_t* fileName)
{
  GRPSTRING name(fileName);
  name.ToLowerCase();
  std::string stem = name.ConvertToStdString();
  // The folders are cut first, so that a dot in a folder name is not taken for the extension:
  // "My.Fonts/Arial.ttf" gives "arial".
  size_t slash = stem.find_last_of("/\\");
  if (slash != std::string::npos)
    stem.erase(0, slash + 1);
  size_t dot = stem.rfind('.');
  // A leading dot is kept, so ".ttf" does not become an empty stem.
  if (dot != std::string::npos && dot > 0)
    stem.erase(dot);
  return stem;
}

// The family's face of exactly the style, or null.
GRPFONT* StyleFace(const GRPFONTMANAGER::STYLEMAP& styles, int32_t style)
{
  auto exact = styles.find(style);
  return exact != styles.end() ? exact->second : nullptr;
}
} // namespace

GRPFONTMANAGER::GRPFONTMANAGER() : defaultFont(u"arial.ttf")
{
}

GRPFONTMANAGER::~GRPFONTMANAGER()
{
  Clear();
}

GRPFONT* GRPFONTMANAGER::GetFont(const char16_t* name)
{
  GRPSTRING key(name ? name : u"");
  // The key is matched exactly, case included, and faces registered from the folder are not
  // searched.
  auto found = fonts.find(key.ConvertToStdString());
  if (found == fonts.end())
  {
    error = ERROR_NOTFOUND;
    return nullptr;
  }
  return found->second;
}

bool GRPFONTMANAGER::LoadFont(const char16_t* path, const char16_t* name, const GRPFONTATTRIBUTES* attributes)
{
  GRPSTRING keyText(name ? name : path ? path : u"");
  std::string key = keyText.ConvertToStdString();
  // The attributes passed are ignored in this case; the stored font keeps its own.
  if (fonts.count(key))
    return true;
  // The font is this function's until listed (a refused throwing new
  // leaves nothing of it).
  std::unique_ptr<GRPFONT> font(new (std::nothrow) GRPFONT());
  if (!font)
  {
    error = ERROR_MEMORY;
    return false;
  }
  if (!font->LoadFile(path))
  {
    error = font->GetErrorCode();
    return false;
  }
  font->SetAttributes(attributes ? *attributes : GRPFONTATTRIBUTES());
  font->SetName(keyText.Get());
  // The entry is made before the release: if the map cannot grow, the unique_ptr still frees the
  // font.
  GRPFONT*& slot = fonts[key];
  slot = font.release();
  return true;
}

std::string GRPFONTMANAGER::FolderPath()
{
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"fonts");
  return GRPSTRING(folder ? folder : u"").ConvertToStdString();
}

bool GRPFONTMANAGER::IsFolderLoaded()
{
  auto found = folders.find(FolderPath());
  // An entry alone is not enough, since RegisterFontFile makes one for a single file without any
  // scan.
  return found != folders.end() && found->second.loaded;
}

void GRPFONTMANAGER::LoadFontsFolder()
{
  if (IsFolderLoaded())
    return;
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"fonts");
  KVECTOR<GRPSTRING*> list;
  PATHMANAGER::GetInstance()->ListFiles(folder ? folder : u"", list);
  // Listing order is the system's; sorted names make "first wins" fixed.
  // The listed names go however the copying ends.
  struct NAMES
  {
    // Declared before names, so the listed strings are deleted even when a copy below throws.
    KVECTOR<GRPSTRING*>& list;
    ~NAMES()
    {
      for (uint32_t i = 0; i < list.size; i++)
        delete list.data[i];
    }
  } listed{list};
  std::vector<std::string> names;
  for (uint32_t i = 0; i < list.size; i++)
    names.push_back(list.data[i]->ConvertToStdString());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
  {
    GRPSTRING wide;
    wide.ConvertFromUTF8(name);
    // The answer is not used: a file that does not load is passed over and the scan goes on.
    RegisterFontFile(wide.Get());
  }
  // Set after the loop, so a scan broken off by an exception is not taken for a finished one.
  folders[FolderPath()].loaded = true;
}

bool GRPFONTMANAGER::RegisterFontFile(const char16_t* fileName)
{
  std::unique_ptr<GRPFONT> font(new (std::nothrow) GRPFONT());
  if (!font || !font->LoadFile(fileName))
    return false;
  GRPFILETTF* ttf = font->GetFileTTF();
  // Name 1 of a TrueType file is the family and name 2 the subfamily, such as "Bold Italic"; both
  // are lowered because SetStyleFromName and the keys rely on it.
  GRPSTRING family(ttf->GetNameString(1).c_str());
  GRPSTRING subfamily(ttf->GetNameString(2).c_str());
  family.ToLowerCase();
  subfamily.ToLowerCase();
  int32_t style = font->SetStyleFromName(subfamily.Get());
  std::string key = family.ConvertToStdString();
  std::string stem = FileStem(fileName);
  FOLDER& folder = folders[FolderPath()];
  std::map<std::string, std::string>& fileFamilies = folder.fileFamilies;
  std::map<std::string, STYLEMAP>& families = folder.families;
  // True for a regular face whose stem differs from its family and is not yet claimed. A file
  // "body.ttf" of family "serif" lets "body" lead to "serif".
  bool named = style == GRPFONT_STYLE_REGULAR && stem != key && !fileFamilies.count(stem);
  if (named)
    fileFamilies[stem] = key;
  auto found = families.find(key);
  if (found != families.end())
  {
    GRPFONT*& slot = found->second[style];
    if (!slot)
      slot = font.release();
    else if (named)
    {
      // This slot is new, because named needs an unclaimed stem. If "a.ttf" and "b.ttf" are both
      // regular faces of "serif", the first holds the family's slot and the second is kept under
      // "b". A duplicate that is not named is deleted on return, and the answer is still true.
      GRPFONT*& face = folder.fileFaces[stem];
      face = font.release();
    }
    return true;
  }
  font->SetName(family.Get());
  GRPFONT*& slot = families[key][style];
  slot = font.release();
  return true;
}

GRPFONT* GRPFONTMANAGER::FindFont(const char16_t* family, int32_t style)
{
  GRPSTRING key(family ? family : u"");
  auto folder = folders.find(FolderPath());
  if (folder == folders.end())
    return nullptr;
  std::map<std::string, STYLEMAP>& families = folder->second.families;
  const std::map<std::string, std::string>& fileFamilies = folder->second.fileFamilies;
  // Family names are tried before file names, so a family wins over a file with the same stem.
  auto found = families.find(key.ConvertToStdString());
  if (found == families.end())
  {
    auto named = fileFamilies.find(key.ConvertToStdString());
    if (named != fileFamilies.end())
      found = families.find(named->second);
  }
  if (found == families.end())
    return nullptr;
  const STYLEMAP& styles = found->second;
  // A file whose family holds another file's regular face finds its own
  // face, unless the family has the other style asked for.
  auto own = folder->second.fileFaces.find(key.ConvertToStdString());
  // For "b" with its own face, regular gives that face; bold gives the family's bold if there is
  // one, else the own face again.
  if (own != folder->second.fileFaces.end() && (style == GRPFONT_STYLE_REGULAR || !StyleFace(styles, style)))
    return own->second;
  if (GRPFONT* exact = StyleFace(styles, style))
    return exact;
  // The map is ordered by style, so a family with only bold (1) and italic (2) answers a request
  // for regular with bold.
  for (const auto& entry : styles)
    if (entry.second)
      return entry.second;
  return nullptr;
}

void GRPFONTMANAGER::Clear()
{
  // No font is in two of the maps, so none is deleted twice. The last error and the default name
  // stay as they are.
  for (auto& entry : fonts)
    delete entry.second;
  for (auto& folder : folders)
  {
    for (auto& family : folder.second.families)
      for (auto& entry : family.second)
        delete entry.second;
    for (auto& file : folder.second.fileFaces)
      delete file.second;
  }
  fonts.clear();
  folders.clear();
}
