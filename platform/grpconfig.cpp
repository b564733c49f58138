/*
 * Loads a settings file into a tree of sections and keys, and from the INI form also into the
 * GRPSETTINGS record. Load stores the name, clears the last reading and picks the form by that
 * name; both forms get their text from ReadFileText. INI text is split into lines, with INIREADING
 * carrying the section and the names seen from one line to the next. A key found in PATTERNS goes
 * to Apply, which writes the record's field or returns a refusal. The getters read that shared
 * record, not the tree.
 */
#include "platform/grpconfig.h"

#include <cstdint>   // INT32_MAX
#include <cstring> // strchr

#include "foundation/kbyteordermark.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
//--- value patterns of the INI form

const char* const BLANKS = " \t\v\f";

std::string Trim(const std::string& text)
{
  size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

char LowerAscii(char c)
{
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

std::string LowerName(std::string name)
{
  for (char& c : name)
    c = LowerAscii(c);
  return name;
}

// Names compare without regard to ASCII case, as the settings' platform
// does, whatever the locale.
bool SameName(const std::string& a, const char* b)
{
  size_t at = 0;
  for (; at < a.size() && b[at]; at++)
    if (LowerAscii(a[at]) != LowerAscii(b[at]))
      return false;
  return at == a.size() && !b[at];
}

// A whole number: an optional sign and decimal digits only, within an int.
bool ReadWholeNumber(const std::string& text, int& number)
{
  if (text.empty())
    return false;
  size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign with no digit after it is refused here, as are blanks and points inside the number.
  if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
    return false;
  long long value = 0;
  for (; at < text.size(); at++)
  {
    value = value * 10 + (text[at] - '0');
    // Checked after each digit, so value cannot overflow however long the text is. 2147483648 must
    // pass here because it is the magnitude of the lowest int; without a minus sign it is refused
    // below.
    if (value > 2147483648LL)
      return false;
  }
  value = text[0] == '-' ? -value : value;
  if (value > INT32_MAX)
    return false;
  number = (int)value;
  return true;
}

// The value as a line can show it: bytes below blank as '?'.
std::string Shown(std::string value)
{
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
  // turn into '?'.
  for (char& c : value)
    if ((unsigned char)c < 0x20 || c == 0x7F)
      c = '?';
  return value;
}

enum KIND
{
  NUMBER, // a whole number
  YES,    // true for "yes", false for "no"
  NOTYES  // false for "yes", true for "no"
};

// Ties a key of a section to a field of the record. The kind decides which member pointer is used:
// number for NUMBER, flag for the other two; the unused one is null.
struct PATTERN
{
  const char* section;
  const char* key;
  KIND kind;
  int GRPSETTINGS::*number;
  bool GRPSETTINGS::*flag;
};

const PATTERN PATTERNS[] = {
    {"SCREEN", "isfull", NOTYES, nullptr, &GRPSETTINGS::windowed},
    {"SCREEN", "resolutionx", NUMBER, &GRPSETTINGS::resolutionX, nullptr},
    {"SCREEN", "resolutiony", NUMBER, &GRPSETTINGS::resolutionY, nullptr},
    {"SCREEN", "positionx", NUMBER, &GRPSETTINGS::positionX, nullptr},
    {"SCREEN", "positiony", NUMBER, &GRPSETTINGS::positionY, nullptr},
    {"SOUND", "isactive", YES, nullptr, &GRPSETTINGS::soundActive},
    {"SOUND", "generalvolume", NUMBER, &GRPSETTINGS::generalVolume, nullptr},
    {"QUALITY", "lighting", YES, nullptr, &GRPSETTINGS::lighting},
    {"QUALITY", "bloom", NUMBER, &GRPSETTINGS::bloom, nullptr},
    {"QUALITY", "shadowdetail", NUMBER, &GRPSETTINGS::shadowDetail, nullptr},
    {"QUALITY", "motionblur", NUMBER, &GRPSETTINGS::motionBlur, nullptr},
    {"QUALITY", "ambientocclusion", NUMBER, &GRPSETTINGS::ambientOcclusion, nullptr},
    {"QUALITY", "modeldetail", NUMBER, &GRPSETTINGS::modelDetail, nullptr},
    {"QUALITY", "multisampling", NUMBER, &GRPSETTINGS::multisampling, nullptr},
    {"QUALITY", "texturedetail", NUMBER, &GRPSETTINGS::textureDetail, nullptr},
    {"QUALITY", "lightningdetail", NUMBER, &GRPSETTINGS::lightningDetail, nullptr},
    {"QUALITY", "renderdetail", NUMBER, &GRPSETTINGS::renderDetail, nullptr},
    {"QUALITY", "fogdetail", NUMBER, &GRPSETTINGS::fogDetail, nullptr},
    {"QUALITY", "antialiasinglevel", NUMBER, &GRPSETTINGS::antialiasingLevel, nullptr},
    {"QUALITY", "physiclevel", NUMBER, &GRPSETTINGS::physicLevel, nullptr},
};

// Sets the field from the trimmed value; a value it cannot take leaves the
// field as it is and gives the reason, else empty.
std::string Apply(const PATTERN& pattern, const std::string& value, GRPSETTINGS& settings)
{
  std::string line = std::string(pattern.key) + "=" + Shown(value);
  if (pattern.kind == NUMBER)
  {
    // ReadWholeNumber writes only on success, so after a refusal the field still holds the value
    // that the message reports as used.
    int& field = settings.*pattern.number;
    if (ReadWholeNumber(value, field))
      return std::string();
    return line + " is not a whole number from -2147483648 to 2147483647; " + std::to_string(field) + " used";
  }
  bool& field = settings.*pattern.flag;
  bool yes = SameName(value, "yes");
  if (yes || SameName(value, "no"))
  {
    // For isfull=yes the kind is NOTYES, so true == false stores false in windowed; isfull=no
    // stores true.
    field = yes == (pattern.kind == YES);
    return std::string();
  }
  // The same comparison run backwards turns the kept flag into the file's word: windowed false is
  // shown as yes for isfull.
  return line + " is neither yes nor no; " + (field == (pattern.kind == YES) ? "yes" : "no") + " used";
}

void RemoveAll(std::string& text, const char* characters)
{
  size_t kept = 0;
  for (char c : text)
    if (!strchr(characters, c) || !c)
      text[kept++] = c;
  text.resize(kept);
}
} // namespace

//--- loading

bool GRPCONFIG::Load(const char* fileName)
{
  name = fileName ? fileName : "";
  wideName.ConvertFromUTF8(name);
  // Cleared before reading, so a failed load leaves an empty tree and no old refusals. The
  // settings record is not reset and keeps its earlier values.
  Clear();
  return ReadByExtension();
}

bool GRPCONFIG::Load(const char16_t* fileName)
{
  wideName.Set(fileName ? fileName : u"");
  name = wideName.ConvertToStdString();
  Clear();
  return ReadByExtension();
}

bool GRPCONFIG::ReadByExtension()
{
  // The test is case-sensitive and INI comes first: "a.ini.json" is read as INI, and "A.INI"
  // matches neither form.
  if (name.find(".ini") != std::string::npos)
    return ReadINI();
  if (name.find(".json") != std::string::npos)
    return ReadJSON();
  return false;
}

bool GRPCONFIG::Clear()
{
  tree = KJSONNODE();
  refusals.clear();
  return true;
}

bool GRPCONFIG::ReadFileText(std::string& text, const char* source)
{
  // Without a resource folder there is no settings file.
  const char16_t* base = PATHMANAGER::GetInstance()->GetBasePath();
  GRPFILE* file = base ? MOPRA::FACTORY::GetInstance()->CreateFile() : nullptr;
  if (!file)
  {
    delete file;
    return false;
  }
  GRPSTRING path(base);
  path.Add(u"/");
  path.Add(wideName);
  if (file->Open(path.Get(), GRPFILE::MODE_READ) != 0)
  {
    delete file;
    return false;
  }
  // The size is checked before ReadAll, so an oversized file is never brought into memory.
  bool fits = file->QuerySize() <= KREADERLIMITS::SETTINGS_MAX_FILE_BYTES;
  uint32_t count = fits ? file->ReadAll() : 0;
  file->Close();
  // The buffer belongs to the file object, so its bytes are copied before the delete. It may be
  // null, as for an empty file, and the text is then empty.
  const char* bytes = (const char*)file->GetBuffer();
  // Every byte, a 0 byte too: it does not end the text.
  text.assign(bytes ? bytes : "", bytes ? count : 0);
  delete file;
  if (!fits)
    KLOGSINK::Log(source, 4, "%s is larger than %u bytes", name.c_str(), (unsigned)KREADERLIMITS::SETTINGS_MAX_FILE_BYTES);
  return fits;
}

//--- INI form

bool GRPCONFIG::ReadINI()
{
  std::string text;
  if (!ReadFileText(text, "GRPCONFIG::ReadINI"))
    return false;
  ReadINIText(text);
  return true;
}

void GRPCONFIG::ReadINIText(const std::string& bytes)
{
  std::string text = KBYTEORDERMARK::ToUTF8(bytes);
  // Starts with an empty section name, so keys ahead of the first header are filed under "".
  INIREADING reading;
  size_t start = 0;
  for (;;)
  {
    size_t end = text.find('\n', start);
    ReadINILine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), reading);
    // Tested after the line is read, so a last line without a newline counts too. A text ending in
    // a newline gives one more empty line, which is skipped.
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

// A section's name runs from its '[' to the last ']' of the line; a line
// without one is a name as it is.
std::string GRPCONFIG::SectionName(const std::string& trimmed)
{
  // The caller passes only text starting with '[', so a found ']' is at index 1 or later and close
  // - 1 cannot wrap. "[a]b]" gives "ab", as inner brackets are removed.
  size_t close = trimmed.rfind(']');
  std::string name = close == std::string::npos ? trimmed.substr(1) : trimmed.substr(1, close - 1);
  RemoveAll(name, "[]");
  return Trim(name);
}

// Of a section or a key given twice, the first stands: the later one's
// lines are left, as INI files are read on Windows.
void GRPCONFIG::ReadINILine(std::string line, INIREADING& reading)
{
  RemoveAll(line, "\r\n");
  // Only a line's first non-blank character makes it a comment: "bloom=2 ; high" has the value "2
  // ; high" and is refused as a number.
  std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
    return;
  if (trimmed[0] == '[')
  {
    reading.section = SectionName(trimmed);
    // insert reports false for a name already in the set, which marks this section's lines to be
    // left out. Keys are cleared next because they need to be unique only within their section.
    reading.repeated = !reading.sections.insert(LowerName(reading.section)).second;
    reading.keys.clear();
    return;
  }
  // Without '=' the whole line is the key and its value is empty, which a known key refuses. Only
  // the first '=' splits, so later ones stay in the value.
  size_t equals = line.find('=');
  std::string key = line.substr(0, equals);
  std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
  if (reading.repeated || !reading.keys.insert(LowerName(Trim(key))).second)
    return;
  tree[reading.section][key].SetValue(value);

  key = Trim(key);
  for (const PATTERN& pattern : PATTERNS)
  {
    if (!SameName(reading.section, pattern.section) || !SameName(key, pattern.key))
      continue;
    std::string refusal = Apply(pattern, Trim(value), GRPSETTINGS::Get());
    if (!refusal.empty())
      refusals.push_back(refusal);
    break;
  }
}

//--- JSON form

bool GRPCONFIG::ReadJSON()
{
  std::string text;
  if (!ReadFileText(text, "GRPCONFIG::ReadJSON"))
    return false;
  tree = KJSONNODE::Parse(text);
  // A root node with an empty value text counts as failure, though the old tree has been replaced
  // by then.
  return !tree.GetValue().empty();
}

//--- the tree and the settings record

KJSONNODE* GRPCONFIG::GetNode(const char* section, const char* key)
{
  // A null section or key stands for the empty name.
  return &tree[section ? section : ""][key ? key : ""];
}

void GRPCONFIG::GetResolution(int& width, int& height) const
{
  width = GRPSETTINGS::Get().resolutionX;
  height = GRPSETTINGS::Get().resolutionY;
}

void GRPCONFIG::GetPosition(int& x, int& y) const
{
  x = GRPSETTINGS::Get().positionX;
  y = GRPSETTINGS::Get().positionY;
}

bool GRPCONFIG::IsFullScreen() const
{
  return !GRPSETTINGS::Get().windowed;
}

int GRPCONFIG::GetMultisampling() const
{
  return GRPSETTINGS::Get().multisampling;
}

void GRPCONFIG::SetMultisampling(int samples)
{
  GRPSETTINGS::Get().multisampling = samples;
}

bool GRPCONFIG::SetDefaults()
{
  GRPSETTINGS& settings = GRPSETTINGS::Get();
  // A fresh record supplies the built-in levels, so these ten fields follow the initializers in
  // the struct. The values below are set here and can differ from them: multisampling becomes 4
  // where the struct has 0.
  GRPSETTINGS defaults;
  settings.shadowDetail = defaults.shadowDetail;
  settings.motionBlur = defaults.motionBlur;
  settings.ambientOcclusion = defaults.ambientOcclusion;
  settings.modelDetail = defaults.modelDetail;
  settings.textureDetail = defaults.textureDetail;
  settings.lightningDetail = defaults.lightningDetail;
  settings.renderDetail = defaults.renderDetail;
  settings.fogDetail = defaults.fogDetail;
  settings.antialiasingLevel = defaults.antialiasingLevel;
  settings.physicLevel = defaults.physicLevel;
  settings.multisampling = 4;
  settings.resolutionX = 1920;
  settings.resolutionY = 1080;
  settings.windowed = false;
  settings.soundActive = false;
  settings.generalVolume = 100;
  settings.lighting = true;
  return true;
}
