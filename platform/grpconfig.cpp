#include "platform/grpconfig.h"

#include <algorithm> // std::min
#include <cstring>   // strnlen, strchr

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
//--- value patterns of the INI form

// "%3s": up to three characters after leading blanks; false for none.
bool ScanWord(const std::string& text, std::string& word)
{
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos)
    return false;
  size_t end = text.find_first_of(" \t\n\v\f\r", at);
  word = text.substr(at, std::min(end, text.size()) - at).substr(0, 3);
  return true;
}

// "%d": a signed decimal after leading blanks, the rest ignored; false when
// no digit follows or the number does not fit an int.
bool ScanNumber(const std::string& text, int& number)
{
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos)
    return false;
  bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+')
    at++;
  long long value = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++, digits++)
  {
    value = value * 10 + (text[at] - '0');
    if (value > 2147483648LL)
      return false;
  }
  if (!digits)
    return false;
  value = negative ? -value : value;
  if (value > 2147483647LL || value < -2147483648LL)
    return false;
  number = (int)value;
  return true;
}

enum KIND
{
  NUMBER, // "%d"
  YES,    // "%3s", true when "yes"
  NOTYES  // "%3s", true when not "yes"
};

struct PATTERN
{
  const char* section;
  const char* key;
  KIND kind;
  int GRPSETTINGS::*number;
  bool GRPSETTINGS::*flag;
};

// In the order the patterns are tried within a section.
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

// Sets the field when the line is "key=" (at its very start, exact case)
// followed by a value that converts.
bool Apply(const PATTERN& pattern, const std::string& line, GRPSETTINGS& settings)
{
  std::string head = std::string(pattern.key) + "=";
  if (line.compare(0, head.size(), head) != 0)
    return false;
  std::string value = line.substr(head.size());
  if (pattern.kind == NUMBER)
    return ScanNumber(value, settings.*pattern.number);
  std::string word;
  if (!ScanWord(value, word))
    return false;
  settings.*pattern.flag = (word == "yes") == (pattern.kind == YES);
  return true;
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
  if (name.find(".ini") != std::string::npos)
    return ReadINI();
  if (name.find(".json") != std::string::npos)
    return ReadJSON();
  return false;
}

bool GRPCONFIG::Clear()
{
  tree = KJSONNODE();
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
  bool fits = file->QuerySize() <= KREADERLIMITS::SETTINGS_MAX_FILE_BYTES;
  uint32_t count = fits ? file->ReadAll() : 0;
  file->Close();
  const char* bytes = (const char*)file->GetBuffer();
  text.assign(bytes ? bytes : "", bytes ? strnlen(bytes, count) : 0);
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

void GRPCONFIG::ReadINIText(const std::string& text)
{
  std::string section;
  size_t start = 0;
  for (;;)
  {
    size_t end = text.find('\n', start);
    ReadINILine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), section);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

void GRPCONFIG::ReadINILine(std::string line, std::string& section)
{
  RemoveAll(line, "\r\n");
  if (line.empty() || line[0] == '#' || line[0] == ';')
    return;
  if (line[0] == '[')
  {
    RemoveAll(line, "[]");
    section = line;
    return;
  }
  size_t equals = line.find('=');
  std::string key = line.substr(0, equals);
  std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
  tree[section][key].SetValue(value);

  GRPSETTINGS& settings = GRPSETTINGS::Get();
  for (const PATTERN& pattern : PATTERNS)
    if (section == pattern.section && Apply(pattern, line, settings))
      break;
}

//--- JSON form

bool GRPCONFIG::ReadJSON()
{
  std::string text;
  if (!ReadFileText(text, "GRPCONFIG::ReadJSON"))
    return false;
  tree = KJSONNODE::Parse(text);
  return !tree.GetValue().empty();
}

//--- the tree and the settings record

KJSONNODE* GRPCONFIG::GetNode(const char* section, const char* key)
{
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
