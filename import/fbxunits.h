#ifndef MOPRA_IMPORT_FBXUNITS_H
#define MOPRA_IMPORT_FBXUNITS_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/karena.h"

// The units of one document's texts, taken from an arena and freed with it.
// A short text met lately again borrows the units it had: the document's
// strings only read their units, so lines can share them.
class FBXUNITS
{
public:
  // The file's bytes as terminated units, an "&quot;" as the '"' it stands
  // for.
  GRPSTRING::BORROWED Units(std::string_view text);
  // count empty texts of one unit each, the same for every caller.
  char16_t* Empties(uint32_t count);

private:
  // A text of ASCII units alone, no longer than this, is looked up.
  static const uint32_t SHARED_BYTES = 48;
  static const uint32_t SLOTS = 1024;

  GRPSTRING::BORROWED Decode(std::string_view text);
  static uint32_t Slot(std::string_view text);
  static bool Holds(const GRPSTRING::BORROWED& units, std::string_view text);

  KARENA arena;
  std::vector<GRPSTRING::BORROWED> recent;
  char16_t* empties = nullptr;
  uint32_t emptyCount = 0;
};

#endif
