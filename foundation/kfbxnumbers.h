#ifndef MOPRA_FOUNDATION_KFBXNUMBERS_H
#define MOPRA_FOUNDATION_KFBXNUMBERS_H

#include <cstddef>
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
  // Whether a property of the type (a "P:" line's value 1) holds text: a
  // string, a blob, a date, a reference; its values are no numbers,
  // whatever they start with.
  static bool IsTextType(std::string_view type);
  // Whether a value of a text type holds: any text but one written wholly
  // as a number no float holds (which a reader asking that property for a
  // number would take as one).
  static bool TextHolds(std::string_view text);
  // Whether every value of a property line ("P:") from index 4 on Holds,
  // or TextHolds where the line's type makes them text; a line is anything
  // with GetValues().size() and GetValue(index).
  template <class LINE> static bool LineHolds(const LINE& line)
  {
    const bool text = line.GetValues().size() > 1 && IsTextType(line.GetValue(1));
    for (size_t k = 4; k < line.GetValues().size(); k++)
      if (!(text ? TextHolds(line.GetValue(k)) : Holds(line.GetValue(k))))
        return false;
    return true;
  }
  // Whether the text, blanks around it aside, is a whole number a signed
  // 64-bit integer holds: an optional sign and decimal digits, no point,
  // no exponent, no word.
  static bool IsWhole(std::string_view text);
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
};

#endif
