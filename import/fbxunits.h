#ifndef MOPRA_IMPORT_FBXUNITS_H
#define MOPRA_IMPORT_FBXUNITS_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/karena.h"
#include "import/fbxtext.h"

// The units of one document's texts, taken from an arena and freed with it.
// A short text met lately again reads the units it had: the document's
// texts only read their units, so lines can share them.
class FBXUNITS
{
public:
  // The file's bytes as a text, an "&quot;" as the '"' it stands for.
  FBXTEXT Text(std::string_view bytes);
  // A copy of the string's units.
  FBXTEXT Text(const GRPSTRING& text);

private:
  // A text of ASCII units alone, no longer than this, is looked up.
  static const uint32_t SHARED_BYTES = 48;
  static const uint32_t SLOTS = 1024;

  FBXTEXT Decode(std::string_view bytes);
  static uint32_t Slot(std::string_view bytes);
  static bool Holds(const FBXTEXT& text, std::string_view bytes);

  KARENA arena;
  std::vector<FBXTEXT> recent;
};

#endif
