#ifndef MOPRA_IMPORT_FBXDATA_H
#define MOPRA_IMPORT_FBXDATA_H

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/grpstring.h"
#include "import/fbxunits.h"

// One line of an FBX text file as the reader keeps it. Block lines: value
// the id, text3 the name, text2 the class. P lines: key the property name,
// text1 the type, text2 the label, text3 the flags, value the rest. C lines:
// key the link kind, value the source id, text3 the destination id, text1
// the property name. Arrays: value the announced count, and their numbers.
// The texts borrow their units from the reader's FBXUNITS; a field the line
// leaves out stays an empty text of one unit.
struct FBXData
{
  explicit FBXData(FBXUNITS& units) : FBXData(units.Empties(FIELDS)) {}

  // The field as the text of the file's bytes, in units of the document.
  void Keep(GRPSTRING FBXData::*field, std::string_view text, FBXUNITS& texts)
  {
    const GRPSTRING::BORROWED units = texts.Units(text);
    GRPSTRING& kept = this->*field;
    // The same field again, on the new units.
    kept.~GRPSTRING();
    new (&kept) GRPSTRING(units);
  }

  GRPSTRING key;
  GRPSTRING text1;
  GRPSTRING text2;
  GRPSTRING text3;
  GRPSTRING value;

  // An array line's values (none for other lines).
  const std::vector<double>& Numbers() const { return arrays ? arrays->numbers : NoArrays().numbers; }
  const std::vector<int64_t>& Integers() const { return arrays ? arrays->integers : NoArrays().integers; }
  std::vector<double>& FillNumbers() { return Arrays().numbers; }
  std::vector<int64_t>& FillIntegers() { return Arrays().integers; }
  // Lets go of the values once the object they belong to holds them.
  void ReleaseArrays() { arrays.reset(); }

private:
  // Kept apart: most lines have none.
  struct ARRAYS
  {
    std::vector<double> numbers;
    std::vector<int64_t> integers;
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

  static const int FIELDS = 5;
  explicit FBXData(char16_t* empty)
      : key(Empty(empty, 0)), text1(Empty(empty, 1)), text2(Empty(empty, 2)), text3(Empty(empty, 3)),
        value(Empty(empty, 4))
  {
  }
  static GRPSTRING::BORROWED Empty(char16_t* empties, int field) { return {empties + field, 0, 1}; }
};

#endif
