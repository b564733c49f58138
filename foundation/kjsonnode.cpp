#include "foundation/kjsonnode.h"

#include <algorithm> // count, lower_bound, min, stable_sort
#include <charconv>  // to_chars
#include <cstdio>    // snprintf
#include <cstring>   // memchr, memmove
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h> // the scan for brackets and line breaks
#endif

#include "foundation/kcnumber.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"

//----------------------------------------------------------------------------
// Assignment
//----------------------------------------------------------------------------
// Both assignments take the other node's content before they replace their
// own, so that a node can be given one of its own descendants.
KJSONNODE& KJSONNODE::operator=(const KJSONNODE& other)
{
  if (this != &other)
    *this = KJSONNODE(other);
  return *this;
}

KJSONNODE& KJSONNODE::operator=(KJSONNODE&& other) noexcept
{
  if (this == &other)
    return *this;
  KJSONNODE taken(std::move(other));
  key = std::move(taken.key);
  value = std::move(taken.value);
  children = std::move(taken.children);
  items = std::move(taken.items);
  return *this;
}

//----------------------------------------------------------------------------
// Value text
//----------------------------------------------------------------------------
KJSONNODE& KJSONNODE::SetValue(const std::string& text)
{
  value = text;
  return *this;
}

KJSONNODE& KJSONNODE::SetValue(const char* text)
{
  value = text ? text : "";
  return *this;
}

KJSONNODE& KJSONNODE::SetValue(int32_t number)
{
  value = std::to_string(number);
  return *this;
}

KJSONNODE& KJSONNODE::SetValue(uint32_t number)
{
  value = std::to_string(number);
  return *this;
}

KJSONNODE& KJSONNODE::SetValue(float number)
{
  return SetValue((double)number);
}

KJSONNODE& KJSONNODE::SetValue(double number)
{
  char text[400]; // "%f" of the largest double has 309 digits before the point
  snprintf(text, sizeof(text), "%f", number);
  KCNUMBER::ToC(text);
  value = text;
  return *this;
}

//----------------------------------------------------------------------------
// Conversions
//----------------------------------------------------------------------------
namespace
{
// The value's number when it starts with a digit or '-', else 0.
template <typename T, bool (KTEXTCURSOR::*READ)(T&)>
T ReadLeadingNumber(const KJSONTEXT& text)
{
  KTEXTCURSOR cursor(text.View());
  char first = cursor.Peek();
  if (!KTEXTCURSOR::IsDigit(first) && first != '-')
    return 0;
  T number = 0;
  return (cursor.*READ)(number) ? number : 0;
}
} // namespace

int32_t KJSONNODE::GetInt() const { return ReadLeadingNumber<int32_t, &KTEXTCURSOR::ReadInt32>(value); }
int32_t KJSONNODE::GetLong() const { return ReadLeadingNumber<int32_t, &KTEXTCURSOR::ReadInt32>(value); }
uint32_t KJSONNODE::GetUnsignedLong() const { return ReadLeadingNumber<uint32_t, &KTEXTCURSOR::ReadUInt32>(value); }
int64_t KJSONNODE::GetLongLong() const { return ReadLeadingNumber<int64_t, &KTEXTCURSOR::ReadInt64>(value); }
uint64_t KJSONNODE::GetUnsignedLongLong() const
{
  return ReadLeadingNumber<uint64_t, &KTEXTCURSOR::ReadUInt64>(value);
}
float KJSONNODE::GetFloat() const { return ReadLeadingNumber<float, &KTEXTCURSOR::ReadFloat>(value); }

bool KJSONNODE::GetBoolean() const
{
  return !(value.empty() || value == "no" || value == "false");
}

//----------------------------------------------------------------------------
// Children
//----------------------------------------------------------------------------
KJSONNODE& KJSONNODE::operator[](const std::string& name)
{
  return children[name];
}

KJSONNODE& KJSONNODE::operator[](const char* name)
{
  return children[name ? name : ""];
}

KJSONNODE& KJSONNODE::Get(const std::string& path)
{
  KJSONNODE* node = this;
  size_t start = 0;
  while (true)
  {
    size_t dot = path.find('.', start);
    node = &(*node)[path.substr(start, dot == std::string::npos ? std::string::npos : dot - start)];
    if (dot == std::string::npos)
      return *node;
    start = dot + 1;
  }
}

KJSONNODE* KJSONNODE::GetChild(uint32_t index)
{
  if (index >= children.size())
    return nullptr;
  return &(children.begin() + index)->second;
}

//----------------------------------------------------------------------------
// Reading
//----------------------------------------------------------------------------
namespace
{
// The characters a bare value (number, true, false, null...) is made of.
struct BARETABLE
{
  bool allowed[256] = {};
  BARETABLE()
  {
    for (int c = 0; c < 256; c++)
      allowed[c] = KTEXTCURSOR::IsLetter((char)c) || KTEXTCURSOR::IsDigit((char)c) || c == '.' || c == '-';
  }
};
const BARETABLE BARE;

// Where c first stands in text from `from` on: most are near, so the first
// few places are looked at by hand and the rest with memchr.
size_t FindNear(std::string_view text, char c, size_t from)
{
  size_t stop = std::min(text.size(), from + 16);
  for (size_t i = from; i < stop; i++)
    if (text[i] == c)
      return i;
  if (stop >= text.size())
    return std::string_view::npos;
  const void* hit = memchr(text.data() + stop, (unsigned char)c, text.size() - stop);
  return hit ? (size_t)((const char*)hit - text.data()) : std::string_view::npos;
}

// The text after the opening character (whatever it is) up to the first
// quote that is not escaped: one preceded by an even number of backslashes.
// With no such quote the text runs to the end.
std::string_view QuotedText(const KTEXTCURSOR& s)
{
  std::string_view rest = s.GetRest();
  if (rest.size() < 2)
    return rest.substr(rest.empty() ? 0 : 1);
  size_t from = 1;
  while (true)
  {
    size_t quote = FindNear(rest, '"', from);
    if (quote == std::string_view::npos)
      return rest.substr(1);
    size_t backslashes = 0;
    while (quote - backslashes > 1 && rest[quote - backslashes - 1] == '\\')
      backslashes++;
    if (backslashes % 2 == 0)
      return rest.substr(1, quote - 1);
    from = quote + 1;
  }
}

// A '+' belongs to a bare value only as the sign of an exponent (1e+2).
std::string_view BareValue(const KTEXTCURSOR& s)
{
  std::string_view rest = s.GetRest();
  size_t n = 0;
  while (n < rest.size() && (BARE.allowed[(unsigned char)rest[n]] ||
                             (rest[n] == '+' && n > 0 && (rest[n - 1] == 'e' || rest[n - 1] == 'E'))))
    n++;
  return rest.substr(0, n);
}

// The text with every LF, TAB and CR removed, and where each '{' and '['
// finds its close. A close is found by counting: from the open on, each
// open adds one and each close of its kind takes one away, quotes and the
// other kind of bracket not looked at; the close is where the count is back
// at zero. Counting from every open again would cost the document's size
// once per level, so the matches are taken once, with a stack, while the
// text is cleaned.
class JSONTEXT
{
public:
  std::string& text;

  // Cleans the text in place.
  explicit JSONTEXT(std::string& source);
  // Offset (from open) of the close that balances the open at the given
  // place, counting only up to end; KTEXTCURSOR::NONE when there is none.
  size_t FindClose(const char* open, const char* end) const;
  // Searches remember where they ended; a look ahead puts that back after.
  std::pair<size_t, size_t> GetHints() const { return {braces.hint, brackets.hint}; }
  void SetHints(std::pair<size_t, size_t> hints) const
  {
    braces.hint = hints.first;
    brackets.hint = hints.second;
  }

private:
  // Places in the text, in 32 bits.
  typedef uint32_t PLACE;
  static constexpr PLACE NOWHERE = UINT32_MAX;
  struct MATCHES
  {
    std::vector<PLACE> opens;  // places of the opens, ascending
    std::vector<PLACE> closes; // their closes, or NOWHERE
    std::vector<PLACE> stack;  // indices of opens still unclosed
    mutable size_t hint = 0;   // where the last search ended
    void Open(size_t at)
    {
      stack.push_back((PLACE)opens.size());
      opens.push_back((PLACE)at);
      closes.push_back(NOWHERE);
    }
    void Close(size_t at)
    {
      if (stack.empty())
        return;
      closes[stack.back()] = (PLACE)at;
      stack.pop_back();
    }
    size_t Find(size_t open) const;
  };
  MATCHES braces;
  MATCHES brackets;
};

// 0 keep, 1 drop, 2 to 5 the brackets.
struct MARKS
{
  unsigned char of[256] = {};
  MARKS()
  {
    of[(unsigned char)'\n'] = of[(unsigned char)'\t'] = of[(unsigned char)'\r'] = 1;
    of[(unsigned char)'{'] = 2;
    of[(unsigned char)'}'] = 3;
    of[(unsigned char)'['] = 4;
    of[(unsigned char)']'] = 5;
  }
};
const MARKS MARK;

// The first character from p on that is dropped or is a bracket, or end.
const char* NextMark(const char* p, const char* end)
{
#ifdef __SSE2__
  // '[' and ']' are '{' and '}' with bit 5 clear.
  const __m128i bit5 = _mm_set1_epi8(0x20);
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16)
  {
    __m128i v = _mm_loadu_si128((const __m128i*)p);
    __m128i folded = _mm_or_si128(v, bit5);
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr))));
    int mask = _mm_movemask_epi8(hit);
    if (mask)
      return p + __builtin_ctz((unsigned)mask);
  }
#endif
  while (p < end && !MARK.of[(unsigned char)*p])
    p++;
  return p;
}

JSONTEXT::JSONTEXT(std::string& source) : text(source)
{
  char* base = text.data();
  const char* end = base + text.size();

  // Counted first, so that the lists are made once at their size.
  size_t counts[6] = {};
  for (const char* at = NextMark(base, end); at < end; at = NextMark(at + 1, end))
    counts[MARK.of[(unsigned char)*at]]++;
  braces.opens.reserve(counts[2]);
  braces.closes.reserve(counts[2]);
  brackets.opens.reserve(counts[4]);
  brackets.closes.reserve(counts[4]);

  // Moves the characters after the first dropped one back.
  char* out = base;
  const char* in = base;
  while (in < end)
  {
    const char* mark = NextMark(in, end);
    size_t run = (size_t)(mark - in);
    if (out != in && run)
      memmove(out, in, run);
    out += run;
    in = mark;
    if (in == end)
      break;
    unsigned char kind = MARK.of[(unsigned char)*in];
    char c = *in++;
    if (kind == 1)
      continue;
    size_t at = (size_t)(out - base);
    *out++ = c;
    if (kind == 2)
      braces.Open(at);
    else if (kind == 3)
      braces.Close(at);
    else if (kind == 4)
      brackets.Open(at);
    else
      brackets.Close(at);
  }
  text.resize((size_t)(out - base));
}

size_t JSONTEXT::MATCHES::Find(size_t open) const
{
  // Searches go forward except where an unclosed object is read again.
  size_t i = hint < opens.size() && opens[hint] <= open
                 ? hint
                 : (size_t)(std::lower_bound(opens.begin(), opens.begin() + hint, (PLACE)open) - opens.begin());
  while (i < opens.size() && opens[i] < open)
    i++;
  hint = i;
  return i < opens.size() && opens[i] == open && closes[i] != NOWHERE ? closes[i] : KTEXTCURSOR::NONE;
}

size_t JSONTEXT::FindClose(const char* open, const char* end) const
{
  size_t at = (size_t)(open - text.data());
  size_t close = (*open == '{' ? braces : brackets).Find(at);
  if (close == KTEXTCURSOR::NONE || close >= (size_t)(end - text.data()))
    return KTEXTCURSOR::NONE;
  return close - at;
}

// The lenient reader: objects and arrays are cut out by counting their
// brackets (quotes are not looked at), members and items are then read
// from the front of what is left. Texts longer than a few characters are
// ranges of the source; members and the items of short arrays are gathered
// per level first, so that each object and array is made in one block.
class JSONREADER
{
public:
  static const size_t LONG_ARRAY = 4096; // characters

  JSONREADER(const JSONTEXT& text, KJSONSOURCE* source)
      : text(text), source(source), copyBudget((text.text.size() + 2) * KREADERLIMITS::JSON_MAX_COPY_FACTOR),
        members(KREADERLIMITS::JSON_MAX_DEPTH + 1), items(KREADERLIMITS::JSON_MAX_DEPTH + 1)
  {
  }

  bool ReadObject(const char* begin, const char* end, int depth, KJSONNODE& node);
  bool ReadArray(const char* begin, const char* end, int depth, KJSONNODE& node);
  const char* GetFailure() const { return failure; }

private:
  typedef KJSONNODE::CHILDREN::ENTRY ENTRY;
  const JSONTEXT& text;
  KJSONSOURCE* source;
  size_t copyBudget;
  const char* failure = nullptr;
  std::vector<std::vector<ENTRY>> members;    // by level: the object's members so far
  std::vector<std::vector<KJSONNODE>> items; // by level: a short array's items so far
  std::vector<ENTRY*> order;

  bool Fail(const char* reason)
  {
    failure = reason;
    return false;
  }
  bool Enter(int depth)
  {
    return depth <= KREADERLIMITS::JSON_MAX_DEPTH || Fail("nesting deeper than the limit");
  }
  // Where an object or array at the front of a cursor lies.
  struct SPAN
  {
    const char* body;
    const char* end;
    size_t length; // characters to move past it
  };
  // The next item of an array, after its separators.
  struct ITEM
  {
    char first;
    SPAN nested;           // for '[' and '{'
    std::string_view text; // for the others
  };
  SPAN Locate(const KTEXTCURSOR& s, bool closeless) const;
  int NextItem(KTEXTCURSOR& s, ITEM& item) const;
  size_t CountItems(const char* begin, const char* end) const;
  bool ReadMemberValue(KTEXTCURSOR& s, int depth, KJSONNODE& child);
  bool ReadItem(const ITEM& item, size_t position, int depth, KJSONNODE& made);
  bool ReadSpan(const SPAN& span, bool isObject, int depth, KJSONNODE& node)
  {
    return isObject ? ReadObject(span.body, span.end, depth + 1, node) : ReadArray(span.body, span.end, depth + 1, node);
  }
  void SetText(KJSONTEXT& out, std::string_view part) const
  {
    out.SetRange(source, (size_t)(part.data() - text.text.data()), part.size());
  }
  void SetObjectText(KJSONTEXT& out, const char* begin, const char* end) const;
  void KeepMembers(std::vector<ENTRY>& found, KJSONNODE& node);
};

// '{' + body + '}': the braces around the body in the source where they are
// there, a copy where the object is not closed.
void JSONREADER::SetObjectText(KJSONTEXT& out, const char* begin, const char* end) const
{
  const char* textEnd = text.text.data() + text.text.size();
  if (end < textEnd && *end == '}' && begin > text.text.data() && begin[-1] == '{')
    return SetText(out, std::string_view(begin - 1, (size_t)(end - begin) + 2));
  std::string copy;
  copy.reserve((size_t)(end - begin) + 2);
  copy.append(1, '{').append(begin, (size_t)(end - begin)).append(1, '}');
  out = copy;
}

bool JSONREADER::ReadObject(const char* begin, const char* end, int depth, KJSONNODE& node)
{
  if (!Enter(depth))
    return false;
  // Unclosed objects are read again by every enclosing one: the work is
  // bounded as if each kept a copy of its text.
  size_t length = (size_t)(end - begin);
  if (length + 2 > copyBudget)
    return Fail("unclosed objects read again beyond the limit");
  copyBudget -= length + 2;
  SetObjectText(node.value, begin, end);

  std::vector<ENTRY>& found = members[(size_t)depth];
  found.clear();
  KTEXTCURSOR s(begin, end);
  while (!s.IsEnd())
  {
    if (s.IsAt('}'))
      break;
    if (s.Skip(',') && s.IsEnd())
      break;
    if (s.SkipSpaces(), s.IsEnd())
      break;
    std::string_view name = QuotedText(s);
    if (!name.empty())
      s.Advance(name.size() + 1);
    size_t colon = FindNear(s.GetRest(), ':', 0);
    if (colon == std::string_view::npos)
      break;
    s.Advance(colon + 1);
    if (s.IsEnd())
      break;
    if (s.SkipSpaces(), s.IsEnd())
      break;
    ENTRY& entry = found.emplace_back();
    if (!ReadMemberValue(s, depth, entry.second))
      return false;
    SetText(entry.first, name);
    SetText(entry.second.key, name);
  }
  KeepMembers(found, node);
  return true;
}

// The members in name order; of two with one name the later one wins.
void JSONREADER::KeepMembers(std::vector<ENTRY>& found, KJSONNODE& node)
{
  order.clear();
  for (ENTRY& entry : found)
    order.push_back(&entry);
  auto before = [](const ENTRY* a, const ENTRY* b) { return a->first < b->first; };
  bool ascending = true;
  for (size_t i = 1; i < order.size() && ascending; i++)
    ascending = before(order[i - 1], order[i]);
  size_t kept = order.size();
  if (!ascending)
  {
    // Stable: of two with one name the later stays behind the earlier.
    if (order.size() <= 16)
      for (size_t i = 1; i < order.size(); i++)
        for (size_t j = i; j > 0 && before(order[j], order[j - 1]); j--)
          std::swap(order[j], order[j - 1]);
    else
      std::stable_sort(order.begin(), order.end(), before);
    kept = 0;
    for (size_t i = 0; i < order.size(); i++)
      if (i + 1 == order.size() || order[i]->first != order[i + 1]->first)
        order[kept++] = order[i];
  }
  node.children.Adopt(order.data(), kept, source);
  found.clear();
}

bool JSONREADER::ReadMemberValue(KTEXTCURSOR& s, int depth, KJSONNODE& child)
{
  char first = s.Peek();
  if (first == '[' || first == '{')
  {
    SPAN span = Locate(s, first == '{');
    s.Advance(span.length);
    return ReadSpan(span, first == '{', depth, child);
  }
  std::string_view value = first == '"' ? QuotedText(s) : BareValue(s);
  SetText(child.value, value);
  s.Advance(value.size() + (first == '"' ? 2 : 0));
  return true;
}

// An object or array at the front of s, cut out by counting its brackets.
// An object member whose braces never close (closeless) takes all the rest
// as its body but gives up only its '{', so that the rest is read again by
// the enclosing object; everywhere else an unclosed bracket takes the rest.
JSONREADER::SPAN JSONREADER::Locate(const KTEXTCURSOR& s, bool closeless) const
{
  size_t close = text.FindClose(s.GetPosition(), s.GetEnd());
  size_t bodyEnd = close == KTEXTCURSOR::NONE ? s.GetRemaining() : close;
  SPAN span;
  span.body = s.GetPosition() + 1;
  span.end = s.GetPosition() + (bodyEnd > 1 ? bodyEnd : 1);
  span.length = closeless && close == KTEXTCURSOR::NONE ? 1 : bodyEnd + 1;
  return span;
}

// Moves s past the blanks and the comma before the next item and past the
// item. 1 for an item, 0 at the end of the array, -1 for a comma (and
// blanks) that end it.
int JSONREADER::NextItem(KTEXTCURSOR& s, ITEM& item) const
{
  while (s.Skip(' '))
    ;
  if (s.IsEnd())
    return 0;
  s.Skip(',');
  if (s.IsEnd())
    return -1;
  s.SkipWhile([](char c) { return c == ' '; });
  if (s.IsEnd())
    return -1;
  item.first = s.Peek();
  if (item.first == '[' || item.first == '{')
  {
    item.nested = Locate(s, false);
    s.Advance(item.nested.length);
  }
  else
  {
    item.text = item.first == '"' ? QuotedText(s) : BareValue(s);
    s.Advance(item.text.size() + (item.first == '"' ? 2 : 1));
  }
  return 1;
}

// The number of items, found by walking the array's top level once.
size_t JSONREADER::CountItems(const char* begin, const char* end) const
{
  std::pair<size_t, size_t> hints = text.GetHints();
  KTEXTCURSOR s(begin, end);
  ITEM item;
  size_t count = 0;
  while (NextItem(s, item) > 0)
    count++;
  text.SetHints(hints);
  return count;
}

bool JSONREADER::ReadItem(const ITEM& item, size_t position, int depth, KJSONNODE& made)
{
  if (item.first == '[' || item.first == '{')
  {
    if (!ReadSpan(item.nested, item.first == '{', depth, made))
      return false;
    if (item.first == '[')
      made.key = "array";
    return true;
  }
  char digits[24];
  std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), position);
  made.key = std::string_view(digits, (size_t)(written.ptr - digits));
  SetText(made.value, item.text);
  return true;
}

bool JSONREADER::ReadArray(const char* begin, const char* end, int depth, KJSONNODE& node)
{
  if (!Enter(depth))
    return false;
  // Long arrays are counted first and their items made in place; the
  // items of short ones are gathered and then moved into a block of their
  // size.
  bool isLong = (size_t)(end - begin) >= LONG_ARRAY;
  std::vector<KJSONNODE>& gathered = items[(size_t)depth];
  gathered.clear();
  if (isLong)
    node.items.Reserve(CountItems(begin, end), source);
  KTEXTCURSOR s(begin, end);
  ITEM item;
  int next;
  while ((next = NextItem(s, item)) > 0)
  {
    size_t position = isLong ? node.items.size() : gathered.size();
    KJSONNODE& made = isLong ? node.items.emplace_back() : gathered.emplace_back();
    if (!ReadItem(item, position, depth, made))
      return false;
  }
  if (next < 0)
    return Fail("a comma ends an array");
  node.value = "array";
  if (!isLong)
  {
    node.items.Reserve(gathered.size(), source);
    for (KJSONNODE& made : gathered)
      node.items.emplace_back(std::move(made));
    gathered.clear();
  }
  return true;
}

// The node of a refused text, and its line.
KJSONNODE Invalid(const std::string& reason)
{
  KLOGSINK::Log("KJSONNODE::Parse", 4, "invalid json: %s", reason.c_str());
  KJSONNODE invalid;
  invalid.key = "invalid json";
  return invalid;
}

// The characters a string goes on over without a look: all but its
// closing quote, the backslash of an escape and the control characters.
struct STRINGTABLE
{
  bool plain[256] = {};
  STRINGTABLE()
  {
    for (int c = 32; c < 256; c++)
      plain[c] = c != '"' && c != '\\';
  }
};
const STRINGTABLE STRING;

// A string holds no raw control character (its escapes stand for them):
// the first one inside a string, from the first '{' to the last '}', or
// KTEXTCURSOR::NONE. A line break there is most often a closing quote lost.
size_t FindControlInString(std::string_view text)
{
  size_t from = text.find('{');
  size_t to = text.rfind('}');
  if (from == std::string_view::npos || to == std::string_view::npos || to < from)
    return KTEXTCURSOR::NONE;
  KTEXTCURSOR s(text.data() + from, text.data() + to);
  while (s.SkipPast('"'))
  {
    for (char c = 0; c != '"';)
    {
      s.SkipWhile([](char k) { return STRING.plain[(unsigned char)k]; });
      if (s.IsEnd())
        return KTEXTCURSOR::NONE;
      c = s.Next();
      if ((unsigned char)c < 32)
        return (size_t)(s.GetPosition() - 1 - text.data());
      // An escape takes the next character, unless that is a control one.
      if (c == '\\' && (unsigned char)s.Peek() >= 32)
        s.Advance(1);
    }
  }
  return KTEXTCURSOR::NONE;
}

// What is wrong with the string holding the control character at `at`,
// with its line (1 for the first).
std::string ControlInString(std::string_view text, size_t at)
{
  size_t line = 1 + (size_t)std::count(text.begin(), text.begin() + (ptrdiff_t)at, '\n');
  unsigned char c = (unsigned char)text[at];
  if (c == '\n' || c == '\r')
    return "line " + std::to_string(line) + ": a string is not closed";
  char code[8];
  snprintf(code, sizeof(code), "0x%02X", c);
  return "line " + std::to_string(line) + ": a string holds the control character " + code;
}

// Gives the shared source back when the parse ends.
struct SOURCEHOLD
{
  KJSONSOURCE* source;
  ~SOURCEHOLD() { source->Release(); }
};
} // namespace

KJSONNODE KJSONNODE::Parse(std::string text)
{
  bool hadText = !text.empty();
  if (text.size() > KREADERLIMITS::JSON_MAX_TEXT_BYTES)
    return Invalid("the text is longer than the limit");
  // Looked for before the line breaks are taken out; said once the text
  // is known to be whole.
  size_t control = FindControlInString(text);
  std::string controlReason = control == KTEXTCURSOR::NONE ? std::string() : ControlInString(text, control);
  SOURCEHOLD hold{new KJSONSOURCE(std::move(text))};
  JSONTEXT source(hold.source->text);
  KTEXTCURSOR cursor(source.text);
  size_t open = cursor.Find('{');
  if (open == KTEXTCURSOR::NONE)
  {
    if (hadText)
      KLOGSINK::Log("KJSONNODE::Parse", 4, "no object in the text");
    return KJSONNODE();
  }
  // A text cut short leaves its first object open: what it holds up to a
  // last '}' would read as a shorter object.
  if (source.FindClose(source.text.data() + open, source.text.data() + source.text.size()) == KTEXTCURSOR::NONE)
    return Invalid("the text ends before its object is closed");
  if (!controlReason.empty())
    return Invalid(controlReason);
  cursor.Advance(open + 1);
  size_t close = cursor.FindLast('}');

  KJSONNODE root;
  JSONREADER reader(source, hold.source);
  if (!reader.ReadObject(cursor.GetPosition(), cursor.GetPosition() + close, 1, root))
    return Invalid(reader.GetFailure());
  root.key = "root";
  return root;
}
