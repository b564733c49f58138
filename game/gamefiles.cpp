#include "game/gamefiles.h"

#include <cerrno> // ENOENT, ENOTDIR, ENAMETOOLONG
#include <memory>
#include <set>

#include "foundation/grpstring.h"
#include "foundation/kopenreason.h"
#include "game/gameerrorline.h"
#include "geometry/grpfilettf.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"
#include "media/ffmpeg/sndfileffmpeg.h"
#include "platform/grpdir.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpagehtml.h"

namespace
{
GRPSTRING FullPath(const GAMEFILES::FILE& file)
{
  GRPSTRING folder(file.folder);
  GRPSTRING path(PATHMANAGER::GetInstance()->GetPath(folder.Get()));
  path.Add(GRPSTRING(file.name).Get());
  return path;
}

// Why the file cannot be opened for reading: "not found", "is a folder" or
// "cannot be read (<the system's reason>)"; empty when it can be.
std::string OpenReason(const GRPSTRING& path)
{
  std::unique_ptr<GRPFILE> handle(MOPRA::FACTORY::GetInstance()->CreateFile());
  if (!handle)
    return "cannot be read";
  int code = handle->Open(path.Get(), GRPFILE::MODE_READ);
  if (code == 0)
  {
    handle->Close();
    return std::string();
  }
  return KOPENREASON::Of(code, handle->GetErrorText()->ConvertToStdString());
}

// What keeps a folder's entries from being read: "cannot be read (<the
// system's reason>)", or "is not a folder" where a file stands in its
// place; empty when they can be, and for a folder that is not there (its
// files are not found).
std::string FolderReason(const GRPSTRING& folder)
{
  std::unique_ptr<GRPDIR> dir(MOPRA::FACTORY::GetInstance()->CreateDir());
  std::string reason;
  int code = dir ? dir->Readable(folder.Get(), reason) : 0;
  // A file in its place opens (without the closing '/'), where a file on
  // the way would leave it not found.
  GRPSTRING bare(folder);
  while (bare.GetSize() > 1 && bare.Get()[bare.GetSize() - 1] == u'/')
    bare.DeleteLast(1);
  if (code == ENOTDIR && OpenReason(bare) != "not found")
    return "is not a folder";
  return code == 0 || code == ENOENT || code == ENOTDIR ? std::string() : "cannot be read (" + reason + ")";
}

// "resources" or "resources/<folder>".
std::string FolderName(const char* folder)
{
  return folder && *folder ? std::string("resources/") + folder : std::string("resources");
}

// The line of the outermost folder of the file whose entries cannot be
// read, or empty.
std::string UnreadableFolder(const GAMEFILES::FILE& file)
{
  PATHMANAGER* paths = PATHMANAGER::GetInstance();
  std::string reason = FolderReason(GRPSTRING(paths->GetBasePath()));
  if (!reason.empty())
    return FolderName("") + ": " + reason;
  reason = FolderReason(GRPSTRING(paths->GetPath(GRPSTRING(file.folder).Get())));
  return reason.empty() ? reason : FolderName(file.folder) + ": " + reason;
}

bool ReadFont(const GAMEFILES::FILE& file)
{
  GRPFILETTF font;
  return font.Load(GRPSTRING(file.name).Get());
}

bool ReadSoundHeader(const GRPSTRING& path, const GAMEFILES::FILE& file)
{
  SNDFILEFFMPEG sound;
  return sound.Load(path.Get(), GRPSTRING(file.name).Get(), true);
}

bool Read(const GAMEFILES::FILE& file, const GRPSTRING& path)
{
  switch (file.kind)
  {
  case GAMEFILES::GAMEFILES_FONT:
    return ReadFont(file);
  case GAMEFILES::GAMEFILES_SOUND:
    return ReadSoundHeader(path, file);
  default:
    return false;
  }
}

// The picture decoded, as the game's textures decode it: the reason it
// cannot be, or empty. The pictures of the game's own list are kept in the
// image cache under their names, where the textures find them decoded.
std::string DecodePicture(const GRPSTRING& path, const std::string& name, bool keep)
{
  GAMEERRORLINE error;
  MOPRA::IMAGE* image = MOPRA::IMAGE::Create(path.ConvertToStdString());
  if (image && image->frames.size > 0)
  {
    MOPRA::IMAGECACHE* cache = MOPRA::IMAGECACHE::GetInstance();
    if (keep && !cache->Find(name))
    {
      image->name = name;
      cache->Add(image);
    }
    else
      delete image;
    return std::string();
  }
  delete image;
  return error.Caught() ? error.GetReason() : "not a picture the game can read";
}

std::string CheckNamed(const std::string& namer, const std::vector<GRPWIDGETPAGEHTML::NAMED>& named,
                       std::set<std::string>& sheets);

// The sheet read as the page would and what it names checked: the reason
// it cannot be read, or the line of a file it names, or empty. A sheet
// already read (an import cycle) is not read again.
std::string CheckSheet(const std::string& name, std::set<std::string>& sheets, std::string& line)
{
  if (!sheets.insert(name).second)
    return std::string();
  GAMEERRORLINE error;
  std::vector<GRPWIDGETPAGEHTML::NAMED> named;
  if (GRPWIDGETPAGEHTML::ReadSheet(GRPSTRING(name.c_str()), named) != GRPWIDGETPAGE_LOAD_DONE)
    return error.Caught() ? error.GetReason() : "not a style sheet the game can read";
  line = CheckNamed(name, named, sheets);
  return std::string();
}

// The first file a page or sheet names that is missing or cannot be read,
// a picture that does not decode or a sheet that is not one (or names such
// a file): its line; else empty.
std::string CheckNamed(const std::string& namer, const std::vector<GRPWIDGETPAGEHTML::NAMED>& named,
                       std::set<std::string>& sheets)
{
  for (const GRPWIDGETPAGEHTML::NAMED& file : named)
  {
    GAMEFILES::FILE entry = {GAMEFILES::GAMEFILES_PICTURE, "graphics", file.file.c_str()};
    GRPSTRING path = FullPath(entry);
    std::string reason = OpenReason(path);
    std::string line;
    if (reason.empty() && file.picture)
      reason = DecodePicture(path, file.file, false);
    if (reason.empty() && file.sheet)
      reason = CheckSheet(file.file, sheets, line);
    if (!reason.empty())
      return GAMEFILES::Line("graphics", file.file, reason + " (" + namer + " names it)");
    if (!line.empty())
      return line;
  }
  return std::string();
}

// The page parsed, not built (the game builds it when it shows it), and the
// files it names: the reason it cannot be read, or the line of a file it
// names, or empty.
std::string CheckPage(const GAMEFILES::FILE& file)
{
  GAMEERRORLINE error;
  GRPWIDGETPAGEHTML page(GRPSTRING(file.name).Get());
  std::vector<GRPWIDGETPAGEHTML::NAMED> named;
  if (page.Read(named) != GRPWIDGETPAGE_LOAD_DONE)
    return GAMEFILES::Line(file.folder, file.name,
                           error.Caught() ? error.GetReason() : "not a page the game can read");
  std::set<std::string> sheets;
  return CheckNamed(file.name, named, sheets);
}

// The reason for a reader that refused without a line of its own.
const char* Refusal(GAMEFILES::KIND kind)
{
  switch (kind)
  {
  case GAMEFILES::GAMEFILES_FONT:
    return "not a TrueType font";
  case GAMEFILES::GAMEFILES_SOUND:
    return "not a sound the game can read";
  default:
    return "cannot be read";
  }
}

// What is wrong with the file in its reader's words; empty when it reads.
std::string Reason(const GAMEFILES::FILE& file, const GRPSTRING& path)
{
  if (file.kind == GAMEFILES::GAMEFILES_PICTURE)
    return DecodePicture(path, file.name, true);
  GAMEERRORLINE error;
  if (Read(file, path))
    return std::string();
  return error.Caught() ? error.GetReason() : Refusal(file.kind);
}
} // namespace

const std::vector<GAMEFILES::FILE>& GAMEFILES::GetFiles()
{
  static const std::vector<FILE> files = {
      {GAMEFILES_PAGE, "graphics", "nivra.html"},
      {GAMEFILES_PAGE, "graphics", "ui.html"},
      {GAMEFILES_PAGE, "graphics", "gameover.html"},
      {GAMEFILES_PAGE, "graphics", "victory.html"},
      {GAMEFILES_FONT, "fonts", "arial.ttf"},
      {GAMEFILES_PICTURE, "graphics", "mopra_logo.png"},
      {GAMEFILES_PICTURE, "graphics", "purple.gif"},
      {GAMEFILES_PICTURE, "graphics", "tile_nivra.png"},
      {GAMEFILES_PICTURE, "graphics", "bullet2.png"},
      {GAMEFILES_PICTURE, "graphics", "palette.png"},
      {GAMEFILES_PICTURE, "graphics", "cards_sprites.png"},
      {GAMEFILES_PICTURE, "graphics", "card_back.png"},
      {GAMEFILES_PICTURE, "graphics", "power_ups.png"},
      {GAMEFILES_PICTURE, "graphics", "vorlesk.png"},
      {GAMEFILES_PICTURE, "graphics", "pelmick_card.png"},
      {GAMEFILES_PICTURE, "graphics", "mad_sorvane.png"},
      {GAMEFILES_SOUND, "sounds", "poweron.mp3"},
      {GAMEFILES_SOUND, "sounds", "mopra_audio.ogg"},
      {GAMEFILES_SOUND, "sounds", "Vuvedi Vodoze.mp3"},
      {GAMEFILES_SOUND, "sounds", "minigun.mp3"},
      {GAMEFILES_SOUND, "sounds", "cartoon_fail.mp3"},
  };
  return files;
}

bool GAMEFILES::CheckFolder(std::string& line)
{
  const char16_t* base = PATHMANAGER::GetInstance()->GetBasePath();
  std::unique_ptr<GRPDIR> dir(MOPRA::FACTORY::GetInstance()->CreateDir());
  std::string reason;
  if (base && dir && dir->Readable(base, reason) == ENAMETOOLONG)
  {
    line = "the resource folder's path (" + std::to_string(GRPSTRING(base).GetSize()) +
           " characters) is longer than the system allows (" + reason + ")";
    return false;
  }
  if (base && dir && dir->Exists(base))
    return true;
  line = "no resource folder at " + GRPSTRING(base ? base : u"").ConvertToStdString() +
         " (the game starts in the folder that holds resources/)";
  return false;
}

std::string GAMEFILES::Check(const FILE& file)
{
  GRPSTRING path = FullPath(file);
  std::string opened = OpenReason(path);
  // The font is not kept with the game's data: the build makes it.
  if (opened == "not found" && file.kind == GAMEFILES_FONT)
    opened += " (the build makes it when it is configured)";
  if (!opened.empty())
    return Line(file.folder, file.name, opened);
  if (file.kind == GAMEFILES_PAGE)
    return CheckPage(file);
  std::string reason = Reason(file, path);
  return reason.empty() ? reason : Line(file.folder, file.name, reason);
}

bool GAMEFILES::CheckNeeded(std::string& line)
{
  for (const FILE& file : GetFiles())
  {
    if (file.kind == GAMEFILES_SOUND)
      continue;
    std::string failure = Check(file);
    if (failure.empty())
      continue;
    // A folder that cannot be read is said rather than its file.
    std::string folder = UnreadableFolder(file);
    line = folder.empty() ? failure : folder;
    return false;
  }
  return true;
}

void GAMEFILES::CheckSounds(std::vector<std::string>& skipped)
{
  // Sound folders already said to be unreadable.
  std::set<std::string> unreadable;
  for (const FILE& file : GetFiles())
  {
    if (file.kind != GAMEFILES_SOUND || unreadable.count(file.folder))
      continue;
    std::string failure = Check(file);
    if (failure.empty())
      continue;
    // A folder that cannot be read is said once, for all its files.
    std::string folder = UnreadableFolder(file);
    if (!folder.empty())
      unreadable.insert(file.folder);
    skipped.push_back(folder.empty() ? failure + "; playing without it" : folder + "; playing without its sounds");
  }
}

std::string GAMEFILES::WhyUnopened(const char* folder, const std::string& name)
{
  if (folder && *folder)
    return OpenReason(FullPath(FILE{GAMEFILES_PAGE, folder, name.c_str()}));
  const char16_t* base = PATHMANAGER::GetInstance()->GetBasePath();
  GRPSTRING path(base ? base : u"");
  path.Add(u"/");
  path.Add(GRPSTRING(name).Get());
  return OpenReason(path);
}

std::string GAMEFILES::Line(const char* folder, const std::string& name, const std::string& reason)
{
  std::string place = folder && *folder ? std::string("resources/") + folder + "/" : std::string("resources/");
  return place + name + ": " + reason;
}
