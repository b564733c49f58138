#ifndef MOPRA_FOUNDATION_KFBXNUMBERS_H
#define MOPRA_FOUNDATION_KFBXNUMBERS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The numbers of an FBX text that a float holds: decimal numbers, finite
// and within the float range. "NaN", "inf", "1.#INF", "-1.#IND" and 1e+300
// are not. Whole numbers (key times, take ranges) a signed 64-bit integer
// holds: decimal digits and a sign, within its range.
class KFBXNUMBERS
{
public:
  // Whether the value is written as a decimal number: digits, a sign, a
  // point and an exponent, nothing else.
  static bool IsWritten(std::string_view value);
  // Whether every value of an array's body ("a: 1,2.5,-3e2", with ';'
  // comments) is written as a decimal number.
  static bool AreWritten(std::string_view body);
  // Whether a float holds the value read.
  static bool IsHeld(double value);
  // Whether a float holds every value read.
  static bool AreHeld(const double* values, size_t count);
  // Whether the text, when it is a number, is one a float holds: false for
  // a number past the float range or in a spelling of a value no float
  // holds; true for empty text and for text that is no number.
  static bool Holds(std::string_view text);
  // Whether a value of a text type holds: any text but one written wholly
  // as a number no float holds (which a reader asking that property for a
  // number would take as one).
  static bool TextHolds(std::string_view text);
  // Whether the value at index (from 4 on) of a property line of the type
  // holds: Holds where the type takes it as a number (KFBXTYPES) or no type
  // is given, TextHolds where it is text.
  static bool ValueHolds(std::string_view type, size_t index, std::string_view text);
  // Whether every value of a property line ("P:") from index 4 on
  // ValueHolds; a line is anything with GetValues().size() and
  // GetValue(index).
  template <class LINE> static bool LineHolds(const LINE& line)
  {
    const std::string_view type = line.GetValues().size() > 1 ? std::string_view(line.GetValue(1)) : std::string_view();
    for (size_t k = 4; k < line.GetValues().size(); k++)
      if (!ValueHolds(type, k, line.GetValue(k)))
        return false;
    return true;
  }
  // Whether the text, blanks around it aside, is a whole number a signed
  // 64-bit integer holds: an optional sign and decimal digits, no point,
  // no exponent, no word.
  static bool IsWhole(std::string_view text);
  // An index of an array of indices (polygon corners, layer indices) as
  // written: the value when it IsWhole and a 32-bit integer holds it; for
  // any other spelling (2^32, nan, 1e39) an index that names no element of
  // any array a reader holds, negative (NO_INDEX_CLOSING, closing its
  // polygon) when written with a '-', else NO_INDEX.
  static int32_t Index(std::string_view text);
  static constexpr int32_t NO_INDEX = INT32_MAX;
  static constexpr int32_t NO_INDEX_CLOSING = INT32_MIN;
  // Whether an index read is one Index gives for no index.
  static bool IsNoIndex(int64_t index) { return index == NO_INDEX || index == NO_INDEX_CLOSING; }
  // Whether every value of an array's body IsWhole.
  static bool AreWhole(std::string_view body);
  // Whether every value of an array, as written in its body and as read,
  // is one a float holds.
  static bool ArrayHolds(std::string_view body, const double* values, size_t count);
  // The name of an object for LeftOut: its own, or for one without a name
  // (GlobalSettings) its keyword, the keyword's ':' dropped.
  static std::string_view Named(std::string_view name, std::string_view keyword);
  // The line that says the property of the object (or the array of the
  // geometry, its keyword's ':' dropped) is left out.
  static std::string LeftOut(std::string_view file, std::string_view object, std::string_view property);
  // Whether an object line's first value, written as an id, IsWhole is
  // not; one holding a name ("Model::A", as FBX 6 writes there) is no id.
  static bool IsBadId(std::string_view written)
  {
    return written.find("::") == std::string_view::npos && !IsWhole(written);
  }
  // The line that says the object, whose id IsWhole is not, is left out.
  static std::string IdLeftOut(std::string_view file, std::string_view object);
  // The line that says count links, naming an id that IsWhole is not, are
  // left out.
  static std::string LinksLeftOut(std::string_view file, size_t count);
  // The line that says count links, naming an id no object of the file
  // declares (nor the root, 0), are left out.
  static std::string LinksToNoObject(std::string_view file, size_t count);
  // The line that says the take's range is left out for its property
  // ("LocalStart", "LocalStop") that IsWhole is not.
  static std::string RangeLeftOut(std::string_view file, std::string_view take, std::string_view property);

private:
  // "file": count links naming an id that <why> are left out.
  static std::string LinksLine(std::string_view file, size_t count, std::string_view why);
};

#endif
