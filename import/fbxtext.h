#ifndef MOPRA_IMPORT_FBXTEXT_H
#define MOPRA_IMPORT_FBXTEXT_H

#include <cstdint>
#include <cstring> // memcpy
#include <string>

#include "foundation/grpstring.h"

// A text of the FBX document tree: terminated units that only read the
// document's arena (FBXUNITS), their count kept in the two units before
// them. One pointer, where a GRPSTRING takes three words: a line keeps five.
class FBXTEXT
{
public:
  // The empty text.
  FBXTEXT() : units(EMPTY + COUNT_UNITS) {}
  // Units laid out as Lay leaves them.
  explicit FBXTEXT(const char16_t* counted) : units(counted) {}

  // Room for a text of n units: the count, the units and the terminator.
  static uint32_t Room(uint32_t n) { return COUNT_UNITS + n + 1; }
  // Writes the count and the terminator of a text of n units into room
  // (from Room(n)); the units go at the text's Units().
  static FBXTEXT Lay(char16_t* room, uint32_t n)
  {
    memcpy(room, &n, sizeof n);
    room[COUNT_UNITS + n] = 0;
    return FBXTEXT(room + COUNT_UNITS);
  }
  char16_t* Units() const { return const_cast<char16_t*>(units); }

  const char16_t* Get() const { return units; }
  uint32_t GetSize() const
  {
    uint32_t n;
    memcpy(&n, units - COUNT_UNITS, sizeof n);
    return n;
  }
  bool IsEmpty() const { return GetSize() == 0; }
  // An owned copy of every unit.
  GRPSTRING String() const;
  // As GRPSTRING's of the same text answer.
  bool operator==(const char* ascii) const { return View() == ascii; }
  bool operator!=(const char* ascii) const { return !(*this == ascii); }
  bool operator==(const GRPSTRING& other) const { return View() == other; }
  int Find(const char* ascii) const { return View().Find(ascii); }
  std::string ConvertToStdString() const { return View().ConvertToStdString(); }

private:
  static const uint32_t COUNT_UNITS = sizeof(uint32_t) / sizeof(char16_t);
  static const char16_t EMPTY[COUNT_UNITS + 1];

  // The units as a string that reads them where they are.
  const GRPSTRING View() const
  {
    const uint32_t n = GetSize();
    return GRPSTRING(GRPSTRING::BORROWED{Units(), n, n + 1});
  }

  const char16_t* units;
};

#endif
