/*
 * Gives font tests the system font folders, a whole-file reader and a fonts folder known to the
 * path manager.
 */
#ifndef MOPRA_TESTS_GEOMETRY_FONTHELPERS_H
#define MOPRA_TESTS_GEOMETRY_FONTHELPERS_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "platform/pathmanager.h"

// Debian's fonts (fonts-liberation, fonts-dejavu-core).
inline const char* LIBERATION = "/usr/share/fonts/truetype/liberation/";
inline const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/";

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A "fonts" folder in the test's resources, made the registry's folder.
inline std::filesystem::path MakeFontsFolder()
{
  namespace fs = std::filesystem;
  // The folder lies under the working directory, and one that already exists is accepted, so
  // repeated calls work.
  fs::path fonts = fs::current_path() / "resources" / "fonts";
  fs::create_directories(fonts);
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING((fs::current_path() / "resources").string().c_str()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  return fonts;
}

#endif
