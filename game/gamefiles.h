#ifndef MOPRA_GAME_GAMEFILES_H
#define MOPRA_GAME_GAMEFILES_H

#include <string>
#include <vector>

// The files the game reads besides its models, checked once when it starts:
// each is read as far as it takes to know it is whole (a page parses, the
// pictures and files it names are there and the style sheets it names read
// with what they name, a font loads, a picture decodes, a sound's header
// opens). The decoded pictures stay in the image cache for the textures that
// show them. Failures are one line each: "resources/graphics/ui.html: not
// found"; what is there but cannot be opened gives the system's reason, for
// the outermost folder that cannot be read when there is one.
class GAMEFILES
{
public:
  enum KIND
  {
    GAMEFILES_PAGE,
    GAMEFILES_FONT,
    GAMEFILES_PICTURE,
    // The game plays on without a sound it cannot read.
    GAMEFILES_SOUND
  };
  struct FILE
  {
    KIND kind;
    // The resource sub-folder: "graphics", "fonts" or "sounds".
    const char* folder;
    const char* name;
  };

  static const std::vector<FILE>& GetFiles();
  // True when the resource folder exists; else the line that names it (or
  // says its path is longer than the system allows).
  static bool CheckFolder(std::string& line);
  // Empty when the file reads whole; else its line.
  static std::string Check(const FILE& file);
  // The files the game cannot do without: false with the line of the first
  // that fails.
  static bool CheckNeeded(std::string& line);
  // The sounds: the lines of those that fail go to `skipped` (one for a
  // sounds folder that cannot be read). The game plays on without them, so
  // they are checked once its window shows.
  static void CheckSounds(std::vector<std::string>& skipped);
  // Why a file of a resource sub-folder ("" for the resource folder itself)
  // cannot be opened for reading: "not found", "is a folder" or "cannot be
  // read (<the system's reason>)"; empty when it can be.
  static std::string WhyUnopened(const char* folder, const std::string& name);
  // The line for a file of a resource sub-folder ("" for the resource
  // folder itself): "resources/graphics/<name>: <reason>".
  static std::string Line(const char* folder, const std::string& name, const std::string& reason);
};

#endif
