#ifndef MOPRA_PLATFORM_GRPCONFIG_H
#define MOPRA_PLATFORM_GRPCONFIG_H

#include <set>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kjsonnode.h"

// Reads the settings file of the resource folder, never writes it. Every
// section, key and value read goes into a tree (sections, then keys holding
// their value text); the INI form also fills the settings record
// (GRPSETTINGS) from the sections SCREEN, SOUND and QUALITY.
//
// The form follows the name: INI when it contains ".ini" anywhere, else JSON
// when it contains ".json". The JSON form fills only the tree.
class GRPCONFIG
{
public:
  GRPCONFIG() = default;
  virtual ~GRPCONFIG() = default;

  // Stores the name (UTF-8), empties the tree and reads the file.
  virtual bool Load(const char* name);
  // The same with the name in UTF-16, as the application keeps it.
  bool Load(const char16_t* name);
  virtual bool ReadByExtension();
  virtual bool ReadINI();
  virtual bool ReadJSON();
  virtual bool Clear();

  // The INI reading of a text: tree and settings record. Read as the
  // settings' platform reads INI files: section and key names without
  // regard to case, blanks round names and values left out, a section's
  // name between its brackets, the first of a section or key given twice;
  // UTF-16 text by its byte-order mark (either byte order). A value the
  // record cannot take (a number that is not a whole one within an int, a
  // switch that is neither yes nor no) leaves the record's value and gives
  // a refusal. A 0 byte is read as any other byte.
  void ReadINIText(const std::string& bytes);
  // The refusals of the last reading, one line each in the words of the
  // file: "resolutionx=abc is not a whole number ...; 640 used".
  const std::vector<std::string>& GetRefusals() const { return refusals; }

  // The node of the key in the section, made empty when missing.
  KJSONNODE* GetNode(const char* section, const char* key);
  KJSONNODE& GetTree() { return tree; }
  const std::string& GetName() const { return name; }

  //--- the settings record
  void GetResolution(int& width, int& height) const;
  void GetPosition(int& x, int& y) const;
  bool IsFullScreen() const;
  int GetMultisampling() const;
  void SetMultisampling(int samples);
  // A full default set: 1920 x 1080 full screen, sound off at volume 100,
  // lighting on, multisampling 4 and the built-in QUALITY levels; the
  // position and bloom are kept.
  bool SetDefaults();

private:
  // The name in both forms, each converted once at Load.
  std::string name;
  GRPSTRING wideName;
  KJSONNODE tree;
  std::vector<std::string> refusals;

  // The file's whole text; false when it cannot be read.
  bool ReadFileText(std::string& text, const char* source);
  // Where an INI reading stands: its section, and the section and key names
  // given so far (lower case).
  struct INIREADING
  {
    std::string section;
    bool repeated = false; // the section was named before
    std::set<std::string> sections;
    std::set<std::string> keys; // of the section
  };
  static std::string SectionName(const std::string& trimmed);
  void ReadINILine(std::string line, INIREADING& reading);
};

#endif
