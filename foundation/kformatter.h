#ifndef MOPRA_FOUNDATION_KFORMATTER_H
#define MOPRA_FOUNDATION_KFORMATTER_H

#include <cstdarg>
#include <cstddef>
#include <string>

// printf-style formatting and scanf-style scanning over engine text.
//
// glibc's wide printf family works on 32-bit wchar_t; engine text is UTF-16
// in char16_t. This formatter walks the format itself: "%ls" (and "%s" in a
// wide format) takes a char16_t* argument, "%lc" (and "%c" in a wide format)
// a UTF-16 unit; every other conversion is handed to snprintf. In a narrow
// format "%s" takes a char* and "%ls" a char16_t* written out as UTF-8.
// Numbers are always written and read in the "C" locale.
class KFORMATTER
{
public:
  // Writes at most limit - 1 units and a terminator (nothing when limit is 0).
  // Returns the number of units the whole result has (snprintf's rule), or -1
  // for a malformed conversion.
  static int FormatWide(char16_t* out, size_t limit, const char16_t* format, va_list args);
  static int FormatNarrow(char* out, size_t limit, const char* format, va_list args);

  static int FormatWide(char16_t* out, size_t limit, const char16_t* format, ...);
  static int FormatNarrow(char* out, size_t limit, const char* format, ...);

  // Reads fields of text as the format says. Supported conversions: %d %i %u
  // %x %X %o (with hh, h, l, ll, j, z), %f %e %g %a (float, double with l,
  // long double with L), %s %c %[...] (char16_t destinations; with a width for
  // %c), %n, %% and the assignment-suppressing '*'. Returns the number of
  // fields assigned, or -1 when the text ends before the first conversion.
  static int ScanWide(const char16_t* text, const char16_t* format, va_list args);
  static int ScanWide(const char16_t* text, const char16_t* format, ...);

  // UTF-8 of UTF-16 text: a surrogate pair as the four bytes of its
  // character, any other unit (a lone half too) by itself.
  static void AppendUTF8(std::string& out, char16_t unit);
  static std::string ToUTF8(const char16_t* text, size_t count);
};

#endif
