#ifndef MOPRA_FOUNDATION_KFBXKEYVALUES_H
#define MOPRA_FOUNDATION_KFBXKEYVALUES_H

#include <cstddef>
#include <string>
#include <string_view>

// The values of an FBX curve's keys ("KeyValueFloat"), which a float holds:
// decimal numbers, finite and within the float range. "NaN", "inf",
// "1.#INF", "-1.#IND" and 1e+300 are not.
class KFBXKEYVALUES
{
public:
  // Whether the value is written as a decimal number: digits, a sign, a
  // point and an exponent, nothing else.
  static bool IsWritten(std::string_view value);
  // Whether every value of an array's body ("a: 1,2.5,-3e2", with ';'
  // comments) is written as a decimal number.
  static bool AreWritten(std::string_view body);
  // Whether a float holds every value read.
  static bool AreHeld(const double* values, size_t count);
  // The line that says the curve of that name and id is left out.
  static std::string LeftOut(std::string_view file, std::string_view curve, long long id);
};

#endif
