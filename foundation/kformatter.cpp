// Index: output; conversions and their formatting; scanning; public entry
// points (formatting, scanning, UTF-8).
#include "foundation/kformatter.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>  // snprintf
#include <cstdlib> // strtoll, strtod
#include <cstring>
#include <type_traits>

#include "foundation/kcnumber.h"

namespace
{

//----------------------------------------------------------------------------
// Output: counts every unit, stores those that fit
//----------------------------------------------------------------------------
template <typename C>
struct OUTPUT
{
  // May be null: the text is then only measured, and Put and Finish store nothing.
  C* out;
  size_t limit;
  // Goes on growing past limit, because callers get the length of the whole result and not of the
  // stored part.
  size_t count = 0;

  void Put(C c)
  {
    // The strict test on count + 1 keeps the last slot for the terminator. With limit 4, "hello"
    // stores "hel" and leaves count at 5.
    if (out && count + 1 < limit)
      out[count] = c;
    count++;
  }
  void PutPadding(size_t n, C c)
  {
    for (size_t i = 0; i < n; i++)
      Put(c);
  }
  void Finish()
  {
    if (!out || limit == 0)
      return;
    // The zero goes right after the text when it fitted, else into the last slot: count 5 with
    // limit 4 writes index 3.
    out[count < limit ? count : limit - 1] = 0;
  }
};

size_t Length16(const char16_t* s)
{
  size_t n = 0;
  while (s[n])
    n++;
  return n;
}

// One conversion, as read from the format.
struct CONVERSION
{
  std::string flags;
  // -1 means not given, here and for the precision, since an explicit precision of 0 has a meaning
  // of its own.
  int width = -1;
  int precision = -1;
  std::string length; // "", "hh", "h", "l", "ll", "j", "z", "t", "L"
  char conversion = 0;
  bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

template <typename C>
bool IsDigit(C c)
{
  return c >= '0' && c <= '9';
}

// Parses "%[flags][width][.precision][length]conv" starting after '%'.
template <typename C>
const C* ParseConversion(const C* p, CONVERSION& conv, va_list& args)
{
  // A leading 0 is taken here as a flag and not as part of the width, so "%08x" gives flag 0 and
  // width 8.
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'')
    conv.flags += (char)*p++;
  // args comes in by reference, so a value taken for '*' is gone from the caller's list and the
  // next va_arg there reads the conversion's own argument.
  if (*p == '*')
  {
    // A negative width means left alignment; widths are kept within the
    // digits' limit below.
    int width = va_arg(args, int);
    if (width < 0)
      conv.flags += '-';
    // The range is tested before the sign is turned, so the smallest int, which has no positive
    // counterpart, is never negated.
    conv.width = width < -100000 || width > 100000 ? 100000 : width < 0 ? -width : width;
    p++;
  }
  else if (IsDigit(*p))
  {
    conv.width = 0;
    // Stopping once the value reaches 100000 keeps the product far from overflow: "1234567" stops
    // at 123456. The digits left over are skipped next, or the 7 would be taken for the conversion
    // letter.
    while (IsDigit(*p) && conv.width < 100000)
      conv.width = conv.width * 10 + (*p++ - '0');
    while (IsDigit(*p))
      p++;
  }
  if (*p == '.')
  {
    p++;
    // A dot without digits is a precision of 0, as in "%.f".
    conv.precision = 0;
    if (*p == '*')
    {
      // A negative precision counts as none given.
      int precision = va_arg(args, int);
      conv.precision = precision < 0 ? -1 : precision > 100000 ? 100000 : precision;
      p++;
    }
    else
    {
      while (IsDigit(*p) && conv.precision < 100000)
        conv.precision = conv.precision * 10 + (*p++ - '0');
      while (IsDigit(*p))
        p++;
    }
  }
  while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'q')
    conv.length += (char)*p++;
  // A unit outside ASCII becomes 0, which FormatNumber refuses, so it can't be cut down to a
  // letter that happens to be valid.
  conv.conversion = (*p > 0 && *p < 128) ? (char)*p : 0;
  // When the format ends inside a conversion, p stays on the terminator and the caller doesn't
  // step beyond it.
  return *p ? p + 1 : p;
}

// A number conversion handed to snprintf with the argument of the matching type.
bool FormatNumber(const CONVERSION& conv, va_list& args, std::string& result)
{
  // The conversion is spelled again for snprintf from its parsed parts, with any '*' already
  // replaced by its number. "%-8.3hd" is passed on as "%-8.3d" with the value cut to a short
  // beforehand.
  std::string f = "%" + conv.flags;
  if (conv.width >= 0)
    f += std::to_string(conv.width);
  if (conv.precision >= 0)
    f += "." + std::to_string(conv.precision);
  char buffer[512];
  char* big = nullptr;
  int n = 0;
  // The value is taken out of args before the call, so it can be printed twice. The type of value
  // must agree with length and the conversion letter, as snprintf trusts the format.
  auto run = [&](auto value, const char* length) {
    std::string full = f + length + conv.conversion;
    n = snprintf(buffer, sizeof(buffer), full.c_str(), value);
    // n leaves out the terminator: 511 characters still fit the buffer, 512 need the heap. The
    // second call then has exactly the room the first one asked for.
    if (n >= (int)sizeof(buffer))
    {
      big = new char[(size_t)n + 1];
      snprintf(big, (size_t)n + 1, full.c_str(), value);
    }
  };
  const std::string& l = conv.length;
  switch (conv.conversion)
  {
  case 'd':
  case 'i':
    // Narrow types arrive widened to int, so the hh and h cases read an int and cut it themselves.
    if (l == "ll" || l == "q" || l == "L")
      run(va_arg(args, long long), "ll");
    else if (l == "l")
      run(va_arg(args, long), "l");
    else if (l == "j")
      run(va_arg(args, intmax_t), "j");
    else if (l == "z" || l == "t")
      run((long long)va_arg(args, ptrdiff_t), "ll");
    else if (l == "hh")
      run((int)(signed char)va_arg(args, int), "");
    else if (l == "h")
      run((int)(short)va_arg(args, int), "");
    else
      run(va_arg(args, int), "");
    break;
  case 'u':
  case 'x':
  case 'X':
  case 'o':
    // Same scheme as the signed case, with unsigned types: "%hhu" given 300 prints 44, the low
    // eight bits.
    if (l == "ll" || l == "q" || l == "L")
      run(va_arg(args, unsigned long long), "ll");
    else if (l == "l")
      run(va_arg(args, unsigned long), "l");
    else if (l == "j")
      run(va_arg(args, uintmax_t), "j");
    else if (l == "z" || l == "t")
      run((unsigned long long)va_arg(args, size_t), "ll");
    else if (l == "hh")
      run((unsigned)(unsigned char)va_arg(args, unsigned), "");
    else if (l == "h")
      run((unsigned)(unsigned short)va_arg(args, unsigned), "");
    else
      run(va_arg(args, unsigned), "");
    break;
  case 'f':
  case 'F':
  case 'e':
  case 'E':
  case 'g':
  case 'G':
  case 'a':
  case 'A':
    // A float argument is widened to double by the call, so only L changes what is read.
    if (l == "L")
      run(va_arg(args, long double), "L");
    else
      run(va_arg(args, double), "");
    break;
  case 'p':
    run(va_arg(args, void*), "");
    break;
  // An unknown letter takes no argument; the caller ends the whole formatting with -1.
  default:
    return false;
  }
  if (n < 0)
  {
    delete[] big;
    return false;
  }
  // snprintf uses the decimal point of the current locale, so the text is brought to the "C" form
  // afterwards. The length is measured again because that may change it. Zero is tested first
  // because strchr also finds a string's terminator.
  if (conv.conversion && std::strchr("fFeEgGaA", conv.conversion))
  {
    KCNUMBER::ToC(big ? big : buffer);
    n = (int)std::strlen(big ? big : buffer);
  }
  result.assign(big ? big : buffer, (size_t)n);
  delete[] big;
  return true;
}

// Writes text with the conversion's width and precision; units are already in C.
template <typename C, typename S>
void PutText(OUTPUT<C>& o, const CONVERSION& conv, const S* text, size_t length)
{
  // The precision cuts before the padding is worked out: width 6 and precision 3 on "hello" give
  // three spaces and "hel".
  if (conv.precision >= 0 && (size_t)conv.precision < length)
    length = (size_t)conv.precision;
  size_t pad = (conv.width > 0 && (size_t)conv.width > length) ? (size_t)conv.width - length : 0;
  if (!conv.leftAlign())
    o.PutPadding(pad, (C)' ');
  for (size_t i = 0; i < length; i++)
    o.Put((C)text[i]);
  if (conv.leftAlign())
    o.PutPadding(pad, (C)' ');
}

void PutWideString(OUTPUT<char16_t>& o, const CONVERSION& conv, const char16_t* s)
{
  if (!s)
    s = u"(null)";
  PutText(o, conv, s, Length16(s));
}

// The text is converted before it is laid out, so width and precision count UTF-8 bytes here and
// UTF-16 units in the overload above. The overloads let FormatCore make the same call for both
// kinds of output.
void PutWideString(OUTPUT<char>& o, const CONVERSION& conv, const char16_t* s)
{
  std::string utf8 = s ? KFORMATTER::ToUTF8(s, Length16(s)) : std::string("(null)");
  PutText(o, conv, utf8.data(), utf8.size());
}

void PutNarrowString(OUTPUT<char>& o, const CONVERSION& conv, const char* s)
{
  if (!s)
    s = "(null)";
  PutText(o, conv, s, strlen(s));
}

// Walks the format once, sending plain units straight to the output and each conversion to PutText
// or FormatNumber. Success and failure both leave through done, so the list is closed and the
// output terminated either way.
template <typename C>
int FormatCore(C* out, size_t limit, const C* format, va_list args)
{
  OUTPUT<C> o{out, limit};
  if (!format)
  {
    o.Finish();
    return 0;
  }
  va_list ap;
  // The helpers take va_list by reference. Where va_list is an array type, a parameter of that
  // type is really a pointer and could not be bound so; the local copy can. It also leaves the
  // caller's list where it was.
  va_copy(ap, args);
  const C* p = format;
  int result = 0;
  while (*p)
  {
    if (*p != '%')
    {
      o.Put(*p++);
      continue;
    }
    p++;
    if (*p == '%')
    {
      o.Put(*p++);
      continue;
    }
    CONVERSION conv;
    p = ParseConversion(p, conv, ap);
    bool wide = std::is_same<C, char16_t>::value || conv.length == "l" || conv.length == "ll";
    switch (conv.conversion)
    {
    case 's':
      if (wide)
        PutWideString(o, conv, va_arg(ap, const char16_t*));
      else if constexpr (std::is_same<C, char>::value)
        PutNarrowString(o, conv, va_arg(ap, const char*));
      break;
    case 'c':
    {
      // Laid out as a text of one unit, so width and '-' apply and a zero unit is written like any
      // other.
      C c = (C)va_arg(ap, int);
      PutText(o, conv, &c, 1);
      break;
    }
    // The pointer is still taken from the list, or the conversions after it would read the wrong
    // arguments.
    case 'n':
      (void)va_arg(ap, int*); // never written through
      break;
    default:
    {
      std::string text;
      if (!FormatNumber(conv, ap, text))
      {
        result = -1;
        goto done;
      }
      // Going through unsigned char keeps a byte above 127 from being sign-extended into a wide
      // unit.
      for (char ch : text)
        o.Put((C)(unsigned char)ch);
    }
    }
  }
  result = (int)o.count;
done:
  va_end(ap);
  o.Finish();
  return result;
}

//----------------------------------------------------------------------------
// Scanning
//----------------------------------------------------------------------------
bool IsSpace16(char16_t c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Copies up to width units of text that may form a number into ASCII.
std::string NumberWindow(const char16_t* s, int width)
{
  std::string r;
  // Without a width, at most 400 units are looked at, so a long text is not copied whole for each
  // number.
  size_t max = width > 0 ? (size_t)width : 400;
  // Any ASCII is copied, as strtoll and strtold find the number's end themselves. Stopping at the
  // first other unit keeps one byte per unit, which lets the callers use an offset in the window
  // as an offset in the text.
  for (size_t i = 0; i < max && s[i] && s[i] < 128; i++)
    r += (char)s[i];
  return r;
}

// T must be the type the caller's pointer points to, as sizeof(T) bytes are written there. A
// suppressed field has no pointer in the list, so none is taken and nothing is counted.
template <typename T>
void Store(va_list& ap, bool suppress, T value, int& assigned)
{
  if (suppress)
    return;
  *va_arg(ap, T*) = value;
  assigned++;
}

// Moves s past the number only on success; on failure neither s nor the argument list has changed.
bool ScanInteger(const char16_t*& s, const CONVERSION& conv, bool suppress, va_list& ap, int& assigned)
{
  int base = 10;
  bool isSigned = false;
  switch (conv.conversion)
  {
  case 'd':
    isSigned = true;
    break;
  case 'i':
    isSigned = true;
    // Base 0 lets the prefix decide: "0x1F" reads as 31 and "010" as 8.
    base = 0;
    break;
  case 'x':
  case 'X':
    base = 16;
    break;
  case 'o':
    base = 8;
    break;
  }
  std::string window = NumberWindow(s, conv.width);
  char* end = nullptr;
  errno = 0;
  long long sv = 0;
  unsigned long long uv = 0;
  if (isSigned)
    sv = strtoll(window.c_str(), &end, base);
  else
    uv = strtoull(window.c_str(), &end, base);
  // No digits were found, so the field fails.
  if (end == window.c_str())
    return false;
  s += (end - window.c_str());
  const std::string& l = conv.length;
  if (isSigned)
  {
    // The length picks the width of the write: "%hhd" stores one byte and "%hd" a short, leaving
    // what lies beside them alone.
    if (l == "ll" || l == "q" || l == "L" || l == "j")
      Store<long long>(ap, suppress, sv, assigned);
    else if (l == "l" || l == "z" || l == "t")
      Store<long>(ap, suppress, (long)sv, assigned);
    else if (l == "hh")
      Store<signed char>(ap, suppress, (signed char)sv, assigned);
    else if (l == "h")
      Store<short>(ap, suppress, (short)sv, assigned);
    else
      Store<int>(ap, suppress, (int)sv, assigned);
  }
  else
  {
    if (l == "ll" || l == "q" || l == "L" || l == "j")
      Store<unsigned long long>(ap, suppress, uv, assigned);
    else if (l == "l" || l == "z" || l == "t")
      Store<unsigned long>(ap, suppress, (unsigned long)uv, assigned);
    else if (l == "hh")
      Store<unsigned char>(ap, suppress, (unsigned char)uv, assigned);
    else if (l == "h")
      Store<unsigned short>(ap, suppress, (unsigned short)uv, assigned);
    else
      Store<unsigned>(ap, suppress, (unsigned)uv, assigned);
  }
  return true;
}

bool ScanFloat(const char16_t*& s, const CONVERSION& conv, bool suppress, va_list& ap, int& assigned)
{
  std::string window = NumberWindow(s, conv.width);
  char* end = nullptr;
  long double v = KCNUMBER::Read(strtold, window.c_str(), &end);
  if (end == window.c_str())
    return false;
  s += (end - window.c_str());
  // Unlike in formatting, no length means float here: the argument is a pointer, and what it
  // points to is not widened by the call.
  if (conv.length == "L")
    Store<long double>(ap, suppress, v, assigned);
  else if (conv.length == "l")
    Store<double>(ap, suppress, (double)v, assigned);
  else
    Store<float>(ap, suppress, (float)v, assigned);
  return true;
}

// Reads a "[...]" set from the format; returns the position after ']'.
const char16_t* ParseSet(const char16_t* f, bool& negate, std::u16string& set)
{
  // f stands just after the '['. The set is kept as written, and InSet works out its ranges.
  negate = false;
  if (*f == '^')
  {
    negate = true;
    f++;
  }
  // A ']' in first place, also after '^', is a member and doesn't close the set: "[]a]" holds ']'
  // and 'a'.
  if (*f == ']')
    set += *f++;
  while (*f && *f != ']')
    set += *f++;
  return *f ? f + 1 : f;
}

bool InSet(const std::u16string& set, char16_t c)
{
  for (size_t i = 0; i < set.size(); i++)
  {
    // A '-' makes a range only with a unit on both sides, so one at the start or end of the set
    // stands for itself.
    if (i + 2 < set.size() && set[i + 1] == '-')
    {
      if (c >= set[i] && c <= set[i + 2])
        return true;
      // With the loop's own step this passes the whole range: in "0-9_" the index goes from 0 to
      // 3, the '_'.
      i += 2;
    }
    else if (set[i] == c)
      return true;
  }
  return false;
}

// Follows the format and moves s along with it. The first mismatch or failed field ends the scan;
// fields stored before it keep their values and stay counted.
int ScanCore(const char16_t* s, const char16_t* f, va_list args)
{
  if (!s || !f)
    return -1;
  va_list ap;
  va_copy(ap, args);
  int assigned = 0;
  // Kept apart from assigned because a suppressed field converts without assigning: "5" read with
  // "%*d %d" gives 0 and not -1.
  bool converted = false;
  while (*f)
  {
    if (IsSpace16(*f))
    {
      // White space in the format matches any amount in the text, none included.
      while (IsSpace16(*f))
        f++;
      while (IsSpace16(*s))
        s++;
      continue;
    }
    if (*f != '%' || f[1] == '%')
    {
      if (*f == '%')
        f++;
      // The end of the text stops the scan here too, since its zero never equals a unit of the
      // format.
      if (*s != *f)
        break;
      s++;
      f++;
      continue;
    }
    f++;
    bool suppress = false;
    if (*f == '*')
    {
      suppress = true;
      f++;
    }
    CONVERSION conv;
    if (IsDigit(*f))
    {
      // A width of 0 acts like none, as the users of the width test for more than 0.
      conv.width = 0;
      while (IsDigit(*f) && conv.width < 100000)
        conv.width = conv.width * 10 + (*f++ - '0');
      while (IsDigit(*f))
        f++;
    }
    while (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'j' || *f == 'z' || *f == 't' || *f == 'q')
      conv.length += (char)*f++;
    char16_t letter = *f;
    if (!letter)
      break;
    f++;
    conv.conversion = letter < 128 ? (char)letter : 0;
    if (conv.conversion == 'n')
    {
      if (!suppress)
        *va_arg(ap, int*) = 0; // position counting is not offered
      continue;
    }
    // For %c and %[ white space is data; the other fields skip what stands before them.
    if (conv.conversion != 'c' && conv.conversion != '[')
      while (IsSpace16(*s))
        s++;
    if (!*s)
    {
      if (!converted)
        assigned = -1;
      break;
    }
    bool ok = true;
    switch (conv.conversion)
    {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      ok = ScanInteger(s, conv, suppress, ap, assigned);
      break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      ok = ScanFloat(s, conv, suppress, ap, assigned);
      break;
    case 's':
    case 'c':
    case '[':
    {
      bool negate = false;
      std::u16string set;
      if (conv.conversion == '[')
        f = ParseSet(f, negate, set);
      char16_t* out = suppress ? nullptr : va_arg(ap, char16_t*);
      // The destination must hold the field and, except for %c, a terminator: "%5s" needs six
      // units.
      size_t max = conv.width > 0 ? (size_t)conv.width : (conv.conversion == 'c' ? 1 : SIZE_MAX);
      size_t n = 0;
      while (n < max && *s)
      {
        if (conv.conversion == 's' && IsSpace16(*s))
          break;
        // One comparison serves both kinds of set: a plain one stops at a unit outside it, a
        // negated one at a unit inside. "%[^,]" on "ab,c" takes "ab".
        if (conv.conversion == '[' && InSet(set, *s) == negate)
          break;
        if (out)
          out[n] = *s;
        n++;
        s++;
      }
      // An empty match fails, and the destination is then left untouched, without even a
      // terminator.
      if (n == 0)
        ok = false;
      else if (out)
      {
        if (conv.conversion != 'c')
          out[n] = 0;
        assigned++;
      }
      break;
    }
    default:
      ok = false;
    }
    if (!ok)
      break;
    converted = true;
  }
  va_end(ap);
  return assigned;
}

} // namespace

//----------------------------------------------------------------------------
// Public entry points
//----------------------------------------------------------------------------
int KFORMATTER::FormatWide(char16_t* out, size_t limit, const char16_t* format, va_list args)
{
  return FormatCore<char16_t>(out, limit, format, args);
}

int KFORMATTER::FormatNarrow(char* out, size_t limit, const char* format, va_list args)
{
  return FormatCore<char>(out, limit, format, args);
}

int KFORMATTER::FormatWide(char16_t* out, size_t limit, const char16_t* format, ...)
{
  va_list args;
  va_start(args, format);
  // A va_list matches the overload that takes one better than it matches the ellipsis, so this
  // doesn't call itself.
  int n = FormatWide(out, limit, format, args);
  va_end(args);
  return n;
}

int KFORMATTER::FormatNarrow(char* out, size_t limit, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int n = FormatNarrow(out, limit, format, args);
  va_end(args);
  return n;
}

int KFORMATTER::ScanWide(const char16_t* text, const char16_t* format, va_list args)
{
  return ScanCore(text, format, args);
}

int KFORMATTER::ScanWide(const char16_t* text, const char16_t* format, ...)
{
  va_list args;
  va_start(args, format);
  int n = ScanCore(text, format, args);
  va_end(args);
  return n;
}

namespace
{
bool IsHighSurrogate(char16_t u)
{
  return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u)
{
  return u >= 0xDC00 && u <= 0xDFFF;
}

// A surrogate pair's character as its four bytes; gives their end.
char* PutPairUTF8(char* o, char16_t high, char16_t low)
{
  // Each half carries ten bits of the character less 0x10000. D83D and DE00 give 0x10000 + 0xF400
  // + 0x200 = 0x1F600, written as F0 9F 98 80. The caller must have checked that the two form a
  // pair.
  char32_t c = 0x10000 + (((char32_t)high - 0xD800) << 10) + ((char32_t)low - 0xDC00);
  *o++ = (char)(0xF0 | (c >> 18));
  *o++ = (char)(0x80 | ((c >> 12) & 0x3F));
  *o++ = (char)(0x80 | ((c >> 6) & 0x3F));
  *o++ = (char)(0x80 | (c & 0x3F));
  return o;
}

// One unit as one, two or three bytes; gives the end of what it wrote.
char* PutUTF8(char* o, char16_t u)
{
  // Two bytes hold 11 bits and three hold 16, hence the bounds 0x80 and 0x800: 0x20AC becomes E2
  // 82 AC.
  if (u < 0x80)
    *o++ = (char)u;
  else if (u < 0x800)
  {
    *o++ = (char)(0xC0 | (u >> 6));
    *o++ = (char)(0x80 | (u & 0x3F));
  }
  else
  {
    *o++ = (char)(0xE0 | (u >> 12));
    *o++ = (char)(0x80 | ((u >> 6) & 0x3F));
    *o++ = (char)(0x80 | (u & 0x3F));
  }
  return o;
}
} // namespace

// Sees one unit at a time, so the halves of a pair given in two calls come out as three bytes
// each; ToUTF8 joins them.
void KFORMATTER::AppendUTF8(std::string& out, char16_t u)
{
  char bytes[3];
  out.append(bytes, PutUTF8(bytes, u) - bytes);
}

// Copied unit for unit while the text is ASCII (the usual case, one pass);
// otherwise sized once and filled.
std::string KFORMATTER::ToUTF8(const char16_t* text, size_t count)
{
  std::string out(count, '\0');
  char* o = &out[0];
  // Collects the bits of all units, so it stays below 0x80 only if every unit does. Otherwise the
  // bytes copied in this pass are overwritten below.
  char16_t any = 0;
  for (size_t i = 0; i < count; i++)
  {
    any |= text[i];
    o[i] = (char)text[i];
  }
  if (any < 0x80)
    return out;
  // A pair's four bytes are two less than its halves' three each; the bytes
  // are counted high and the string cut after.
  size_t bytes = count;
  // One byte more from 0x80 and another from 0x800: 'a' and a pair count as 7 bytes, of which 5
  // are written.
  for (size_t i = 0; i < count; i++)
    bytes += (text[i] >= 0x80) + (text[i] >= 0x800);
  out.resize(bytes);
  // Resizing may have moved the characters, so the pointer is taken anew.
  o = &out[0];
  for (size_t i = 0; i < count; i++)
  {
    // The bound is tested before the next unit is read, as the text need not be terminated.
    if (IsHighSurrogate(text[i]) && i + 1 < count && IsLowSurrogate(text[i + 1]))
    {
      o = PutPairUTF8(o, text[i], text[i + 1]);
      i++;
    }
    else
      o = PutUTF8(o, text[i]);
  }
  out.resize((size_t)(o - &out[0]));
  return out;
}
