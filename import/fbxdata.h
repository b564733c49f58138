#ifndef MOPRA_IMPORT_FBXDATA_H
#define MOPRA_IMPORT_FBXDATA_H

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "import/fbxtext.h"
#include "import/fbxunits.h"

// One line of an FBX text file as the reader keeps it. Block lines: value
// the id, text3 the name, text2 the class. P lines: key the property name,
// text1 the type, text2 the label, text3 the flags, value the rest. C lines:
// key the link kind, value the source id, text3 the destination id, text1
// the property name. Arrays: value the announced count, and their numbers.
// The texts read their units in the reader's FBXUNITS; a field the line
// leaves out stays empty.
struct FBXData
{
  // The field as the text of the file's bytes.
  void Keep(FBXTEXT FBXData::*field, std::string_view text, FBXUNITS& texts) { this->*field = texts.Text(text); }

  FBXTEXT key;
  FBXTEXT text1;
  FBXTEXT text2;
  FBXTEXT text3;
  FBXTEXT value;

  // An array line's values (none for other lines).
  const std::vector<double>& Numbers() const { return arrays ? arrays->numbers : NoArrays().numbers; }
  const std::vector<int64_t>& Integers() const { return arrays ? arrays->integers : NoArrays().integers; }
  std::vector<double>& FillNumbers() { return Arrays().numbers; }
  std::vector<int64_t>& FillIntegers() { return Arrays().integers; }
  // Whether every integer was written as a whole number a 64-bit integer
  // holds.
  bool AreWhole() const { return !arrays || arrays->whole; }
  void NoteNotWhole() { Arrays().whole = false; }
  // Lets go of the values once the object they belong to holds them.
  void ReleaseArrays() { arrays.reset(); }

private:
  // Kept apart: most lines have none.
  struct ARRAYS
  {
    std::vector<double> numbers;
    std::vector<int64_t> integers;
    bool whole = true;
  };
  std::unique_ptr<ARRAYS> arrays;

  ARRAYS& Arrays()
  {
    if (!arrays)
      arrays.reset(new ARRAYS());
    return *arrays;
  }
  static const ARRAYS& NoArrays()
  {
    static const ARRAYS none;
    return none;
  }
};

#endif
