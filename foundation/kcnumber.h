#ifndef MOPRA_FOUNDATION_KCNUMBER_H
#define MOPRA_FOUNDATION_KCNUMBER_H

#include <cstddef>
#include <string>

// Numbers as text in the "C" locale ('.' as the decimal point) whatever
// locale the process has set: the C library's printf and strto* forms
// follow the locale's LC_NUMERIC.
class KCNUMBER
{
public:
  // Text the C library wrote under the current locale, its decimal point
  // made '.' in place.
  static void ToC(char* text);
  // A strto* form (strtof, strtod, strtold) over text in the "C" locale;
  // end, when given, is set as the form sets it.
  template <class T> static T Read(T (*convert)(const char*, char**), const char* text, char** end = nullptr)
  {
    if (!LocalPoint())
      return convert(text, end);
    const std::string local = ToLocal(text);
    char* localEnd = nullptr;
    T value = convert(local.c_str(), &localEnd);
    if (end)
      *end = const_cast<char*>(text) + Used(text, (size_t)(localEnd - local.c_str()));
    return value;
  }

private:
  // The locale's decimal point, or null when it is '.'.
  static const char* LocalPoint();
  // The text as the locale writes it: cut where the locale's decimal point
  // stands (no number goes on past it in "C"), its first '.' made that point.
  static std::string ToLocal(const char* text);
  // The bytes of text that n bytes of ToLocal(text) stand for.
  static size_t Used(const char* text, size_t n);
};

#endif
