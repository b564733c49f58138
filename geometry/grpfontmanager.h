#ifndef MOPRA_GEOMETRY_GRPFONTMANAGER_H
#define MOPRA_GEOMETRY_GRPFONTMANAGER_H

#include <cstdint>
#include <map>
#include <string>

#include "foundation/grpstring.h"
#include "geometry/grpfontattributes.h"

class GRPFONT;

// Style values of a font: bit 0 bold, bit 1 italic.
enum GRPFONT_STYLE : int32_t
{
  GRPFONT_STYLE_REGULAR = 0,
  GRPFONT_STYLE_BOLD = 1,
  GRPFONT_STYLE_ITALIC = 2,
};

// The registry of the TrueType fonts of the "fonts" resource folder: fonts
// by the name they were loaded under, and by lower-case family and style
// per fonts folder (the faces of the folder in use are found; those of a
// folder used before stay until Clear). It belongs to the object builder,
// which makes and deletes it.
class GRPFONTMANAGER
{
public:
  // Errors of the last failing operation (never cleared).
  enum
  {
    ERROR_NONE = 0,
    ERROR_MEMORY = 1,
    ERROR_NOTFOUND = 2
  };

  typedef std::map<std::string, GRPFONT*> FONTMAP;
  typedef std::map<int32_t, GRPFONT*> STYLEMAP;

  GRPFONTMANAGER();
  virtual ~GRPFONTMANAGER();
  GRPFONTMANAGER(const GRPFONTMANAGER&) = delete;
  GRPFONTMANAGER& operator=(const GRPFONTMANAGER&) = delete;

  // "arial.ttf".
  const GRPSTRING& GetDefaultFontName() const { return defaultFont; }
  FONTMAP* GetFontMap() { return &fonts; }
  // The font loaded under the name; null (error 2) when there is none.
  GRPFONT* GetFont(const char16_t* name);
  // The font of a lower-case family (or the lower-case name of a regular
  // face's file without its extension, "arial" for arial.ttf) in the style,
  // else the family's font with the lowest style; null for an unknown family.
  // A file's name finds that file's face unless the family has the other
  // style asked for.
  GRPFONT* FindFont(const char16_t* family, int32_t style);
  // Loads the font under name (else under path); a key already stored
  // answers true without reading. Attributes: the record, else defaults.
  bool LoadFont(const char16_t* path, const char16_t* name, const GRPFONTATTRIBUTES* attributes);
  // Registers every file of the "fonts" folder once, in name order.
  void LoadFontsFolder();
  // Registers the file under its lower-case family and its style in the
  // "fonts" folder; the first file of a family and style wins. A regular
  // face's file name names its family too, and finds that file's face.
  bool RegisterFontFile(const char16_t* fileName);
  // Whether the "fonts" folder in use has been scanned.
  bool IsFolderLoaded();
  int32_t GetError() const { return error; }
  // Deletes the fonts, empties both maps and forgets the folder scan.
  void Clear();

private:
  GRPSTRING defaultFont;
  int32_t error = ERROR_NONE;
  // The faces of one fonts folder.
  struct FOLDER
  {
    std::map<std::string, STYLEMAP> families;
    // File names of regular faces to their families.
    std::map<std::string, std::string> fileFamilies;
    // Regular faces whose family had its regular face from another file, by
    // their file names (owned).
    std::map<std::string, GRPFONT*> fileFaces;
    bool loaded = false;
  };
  // The "fonts" folder in use, as its path.
  static std::string FolderPath();

  FONTMAP fonts;
  std::map<std::string, FOLDER> folders;
};

#endif
