#include "game/gamefiles.h"

#include <memory>

#include "foundation/grpstring.h"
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

bool Exists(const GRPSTRING& path)
{
  std::unique_ptr<GRPFILE> handle(MOPRA::FACTORY::GetInstance()->CreateFile());
  return handle && handle->Exists(path.Get());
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

// The first file a page names that is missing or, for a picture, does not
// decode: its line; else empty.
std::string CheckNamed(const GAMEFILES::FILE& page, const std::vector<GRPWIDGETPAGEHTML::NAMED>& named)
{
  for (const GRPWIDGETPAGEHTML::NAMED& file : named)
  {
    GAMEFILES::FILE entry = {GAMEFILES::GAMEFILES_PICTURE, "graphics", file.file.c_str()};
    GRPSTRING path = FullPath(entry);
    std::string reason = !Exists(path) ? "not found" : file.picture ? DecodePicture(path, file.file, false) : "";
    if (!reason.empty())
      return GAMEFILES::Line("graphics", file.file, reason + " (" + page.name + " names it)");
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
  return CheckNamed(file, named);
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
  if (base && dir && dir->Exists(base))
    return true;
  line = "no resource folder at " + GRPSTRING(base ? base : u"").ConvertToStdString() +
         " (the game starts in the folder that holds resources/)";
  return false;
}

std::string GAMEFILES::Check(const FILE& file)
{
  GRPSTRING path = FullPath(file);
  if (!Exists(path))
  {
    // The font is not kept with the game's data: the build makes it.
    const char* made = file.kind == GAMEFILES_FONT ? " (the build makes it when it is configured)" : "";
    return Line(file.folder, file.name, std::string("not found") + made);
  }
  if (file.kind == GAMEFILES_PAGE)
    return CheckPage(file);
  std::string reason = Reason(file, path);
  return reason.empty() ? reason : Line(file.folder, file.name, reason);
}

bool GAMEFILES::CheckAll(std::string& line, std::vector<std::string>& skipped)
{
  for (const FILE& file : GetFiles())
  {
    std::string failure = Check(file);
    if (failure.empty())
      continue;
    if (file.kind != GAMEFILES_SOUND)
    {
      line = failure;
      return false;
    }
    skipped.push_back(failure + "; playing without it");
  }
  return true;
}

std::string GAMEFILES::Line(const char* folder, const std::string& name, const std::string& reason)
{
  std::string place = folder && *folder ? std::string("resources/") + folder + "/" : std::string("resources/");
  return place + name + ": " + reason;
}
